#pragma once

#include <QImage>
#include <QSize>

namespace vistrama {

// A picture of the given size in opaque 32-bit pixels whose memory is recycled. The show
// holds one picture while it decodes the next, so the memory of the picture before is
// kept for the next one rather than handed back to the system and taken again page by
// page: the first touch of each page is costly (about 10 microseconds a page on a virtual
// machine), and the heap left to itself sometimes keeps a third picture's worth. Large
// pictures only. Throws std::bad_alloc when there is no memory.
QImage RecycledPicture(QSize size);

}  // namespace vistrama
