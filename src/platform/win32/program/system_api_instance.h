#pragma once

// The operating system's mdlAPI for the whole run. Its header names the registry's
// constants as the Windows headers do, so it lives in a file of its own, apart from the
// window system's code.
namespace vistrama {

namespace mdlAPI {
class Api;
}

mdlAPI::Api& SystemApi();

}  // namespace vistrama
