#pragma once

// The operating system's mdlAPI for the whole run. Its header names the registry's
// constants as the Windows headers do, so the entry points reach it through this file,
// apart from the window system's code.
namespace vistrama {

namespace mdlAPI {
class Api;
}

mdlAPI::Api& SystemApi();

}  // namespace vistrama
