#pragma once

#include <memory>

#include "system/mdl_api.h"

namespace vistrama {

// The operating system's own mdlAPI: the Windows registry and drive calls on Windows, a
// per-user registry store mirrored into the freedesktop shell elsewhere.
std::unique_ptr<mdlAPI::Api> MakeSystemApi();

}  // namespace vistrama
