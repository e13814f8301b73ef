#include "platform/common/standard_error.h"

namespace vistrama {

std::string StandardErrorText(const Failure& failure) {
  return "Run-time error '" + std::to_string(failure.Number()) + "':\r\n\r\n" +
         failure.Description();
}

}  // namespace vistrama
