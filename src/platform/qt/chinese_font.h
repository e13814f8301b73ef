#pragma once

namespace vistrama {

// Says once on standard error when no installed font holds Traditional Chinese: the
// prompts, the summary and most captions are written in it, and without such a font they
// show as empty boxes with nothing to say why. Needs the application object.
void SayWhenNoChineseFont();

}  // namespace vistrama
