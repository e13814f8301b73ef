#pragma once

class QWidget;

namespace vistrama {

// Keeps a top-level window out of the taskbar. Call it before the window is first shown.
void KeepOutOfTaskbar(QWidget& window);

}  // namespace vistrama
