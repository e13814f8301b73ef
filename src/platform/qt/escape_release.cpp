#include "platform/qt/escape_release.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QWidget>

namespace vistrama {

EscapeClosesOnRelease::EscapeClosesOnRelease(QDialog& box, QWidget* owner)
    : box_(box), owner_(owner) {
  qApp->installEventFilter(this);
}

// The release goes to the show's window after the box's caller has returned, in the
// order of the window system's own events.
EscapeClosesOnRelease::~EscapeClosesOnRelease() {
  qApp->removeEventFilter(this);
  if (released_ && owner_ != nullptr) {
    QApplication::postEvent(owner_,
                            new QKeyEvent(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier));
  }
}

bool EscapeClosesOnRelease::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  const auto* widget = qobject_cast<QWidget*>(watched);
  if (key->key() != Qt::Key_Escape || widget == nullptr || widget->window() != &box_) {
    return false;
  }
  if (type == QEvent::KeyRelease && !key->isAutoRepeat() && box_.isVisible()) {
    released_ = true;
    box_.reject();
  }
  return true;
}

}  // namespace vistrama
