#pragma once

#include <string_view>

namespace vistrama {

// Whether `head`, a file's first bytes (up to 4096 of them), starts a netpbm picture: "P1"
// to "P6" followed by a blank or a comment and then, past any more of them, the width's
// first digit; or "P7" and a newline (unlike "P7 332", XV's thumbnails), then a header
// line's keyword in capitals. A head that ends among the blanks or comments is taken as
// one. Nothing of a toolkit, for the index tool as for the show.
bool IsPnm(std::string_view head);

}  // namespace vistrama
