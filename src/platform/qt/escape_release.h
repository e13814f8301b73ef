#pragma once

#include <QObject>
#include <QPointer>

class QDialog;
class QWidget;

namespace vistrama {

// Esc closes a modal box when it is released, not when it is pressed, and its release is
// then handed to the show's window as if it had been released there: Esc ends the show
// wherever it is released, also on a box. A box that closed on the press would leave the
// release to whichever window has the keyboard next, and that is a race that the show
// loses now and then on X11 without a window manager, and always on Wayland, where the
// release goes to the box's surface. Watches the box for as long as this object lives.
class EscapeClosesOnRelease final : public QObject {
 public:
  EscapeClosesOnRelease(QDialog& box, QWidget* owner);
  ~EscapeClosesOnRelease() override;

  EscapeClosesOnRelease(const EscapeClosesOnRelease&) = delete;
  EscapeClosesOnRelease& operator=(const EscapeClosesOnRelease&) = delete;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QDialog& box_;
  QPointer<QWidget> owner_;
  bool released_ = false;
};

}  // namespace vistrama
