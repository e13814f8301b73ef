#include <memory>

#include "system/mdl_api.h"
#include "system/system_api.h"
#include "system/win32/win32_calls.h"

namespace vistrama {
namespace {

// mdlAPI on Windows: the real calls of advapi32 and kernel32, in their wide forms.
class Win32Api final : public mdlAPI::Api {
 public:
  std::int32_t RegOpenKeyA(mdlAPI::HKEY key, const std::string& subKey,
                           mdlAPI::HKEY& result) override {
    return winapi::OpenRegistryKey(key, subKey, result);
  }

  std::int32_t RegCreateKeyA(mdlAPI::HKEY key, const std::string& subKey,
                             mdlAPI::HKEY& result) override {
    return winapi::CreateRegistryKey(key, subKey, result);
  }

  std::int32_t RegSetValueExA(mdlAPI::HKEY key, const std::string& valueName, std::int32_t reserved,
                              std::int32_t type, const void* data,
                              std::int32_t byteCount) override {
    return winapi::SetRegistryValue(key, valueName, static_cast<std::uint32_t>(reserved),
                                    static_cast<std::uint32_t>(type), data,
                                    static_cast<std::uint32_t>(byteCount));
  }

  std::int32_t GetDriveTypeA(const std::string& rootPathName) override {
    return winapi::DriveTypeOfRoot(rootPathName);
  }

  bool TakesUtf8() const override { return true; }
};

}  // namespace

std::unique_ptr<mdlAPI::Api> MakeSystemApi() {
  return std::make_unique<Win32Api>();
}

}  // namespace vistrama
