#include "app/system_api_instance.h"

#include <memory>

#include "system/system_api.h"

namespace vistrama {

mdlAPI::Api& SystemApi() {
  static const std::unique_ptr<mdlAPI::Api> api = MakeSystemApi();
  return *api;
}

}  // namespace vistrama
