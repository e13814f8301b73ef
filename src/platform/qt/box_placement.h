#pragma once

class QDialog;
class QWidget;

namespace vistrama {

// Centres a modal box on the show's monitor (the owner's, or the primary one before the
// owner exists) and keeps a box that is a transient of the show's window above it, as
// the show stays above other windows. Call it once the box has its contents, before it
// is shown.
void PlaceOverShow(QDialog& box, QWidget* owner);

}  // namespace vistrama
