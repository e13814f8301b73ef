#include "platform/qt/box_placement.h"

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace vistrama {

void PlaceOverShow(QDialog& box, QWidget* owner) {
  if (box.parentWidget() != nullptr) box.setWindowFlag(Qt::WindowStaysOnTopHint);
  QScreen* monitor = owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen();
  if (monitor == nullptr) return;
  box.setScreen(monitor);
  box.adjustSize();
  QRect frame = box.frameGeometry();
  frame.moveCenter(monitor->geometry().center());
  box.move(frame.topLeft());
}

}  // namespace vistrama
