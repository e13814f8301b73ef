#include "platform/win32/program/system_api_instance.h"

#include "system/system_api.h"

namespace vistrama {

mdlAPI::Api& SystemApi() {
  static const std::unique_ptr<mdlAPI::Api> api = MakeSystemApi();
  return *api;
}

}  // namespace vistrama
