#include "platform/win32gui/wic_working_memory.h"

#include <cstdint>
#include <initializer_list>

#include "platform/picture_limits.h"

namespace vistrama {

std::int64_t WicWorkingMemory(const GUID& container, std::int64_t physicalBytes) {
  for (const GUID& own :
       {GUID_ContainerFormatJpeg, GUID_ContainerFormatPng, GUID_ContainerFormatTiff,
        GUID_ContainerFormatBmp, GUID_ContainerFormatGif, GUID_ContainerFormatIco,
        GUID_ContainerFormatWmp, GUID_ContainerFormatDds}) {
    if (container == own) return kMostDecoderBytes;
  }
  return WholePictureBudget(physicalBytes);
}

}  // namespace vistrama
