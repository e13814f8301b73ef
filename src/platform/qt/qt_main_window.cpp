#include "platform/qt/qt_main_window.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/qt/key_repeat.h"
#include "platform/qt/keyboard_return.h"
#include "platform/qt/program_icon.h"
#include "platform/qt/qt_drawn_size.h"
#include "platform/qt/taskbar_hint.h"
#include "platform/qt/virtual_keys.h"

namespace vistrama {
namespace {

// The size the window has when it is created, as designed.
constexpr float kDesignWidth = 3744;
constexpr float kDesignHeight = 2556;

// The colour of a new window before the program sets one: the system's button face.
constexpr std::int32_t kSystemButtonFace = static_cast<std::int32_t>(0x8000000F);

}  // namespace

QtMainWindow::QtMainWindow(EventDispatch& dispatch, const Screen& screen)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      PlacedInTwips(kDesignWidth, kDesignHeight),
      dispatch_(dispatch),
      screen_(screen),
      backColor_(kSystemButtonFace) {
  setWindowTitle(QStringLiteral("Form1"));
  setWindowIcon(ProgramIcon());
  setFocusPolicy(Qt::StrongFocus);
  setAutoFillBackground(true);
  Place();
  KeepOutOfTaskbar(*this);
  SuppressRepeatedReleases();
  TakeKeyboardWhenFree(*this);
}

// Colours are Windows RGB values (red in the low byte); negative values name system
// colours, which the platform's own window colour stands for.
void QtMainWindow::SetBackColor(std::int32_t rgb) {
  backColor_ = rgb;
  QPalette colours = palette();
  colours.setColor(QPalette::Window,
                   rgb < 0 ? QPalette().color(QPalette::Window)
                           : QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF));
  setPalette(colours);
}

void QtMainWindow::SetMonitor(QScreen* monitor) {
  monitor_ = monitor;
  setScreen(monitor);
  Place();
}

void QtMainWindow::Place() {
  const double tx = screen_.TwipsPerPixelX() * devicePixelRatioF();
  const double ty = screen_.TwipsPerPixelY() * devicePixelRatioF();
  const QPoint origin = monitor_ != nullptr ? monitor_->geometry().topLeft() : QPoint();
  setGeometry(origin.x() + WholePixels(left_ / tx), origin.y() + WholePixels(top_ / ty),
              std::max(1, WholePixels(width_ / tx)), std::max(1, WholePixels(height_ / ty)));
}

// A window manager puts a full-screen window on the monitor that holds it, and without
// one Qt sizes it to that monitor: both need the window on the show's monitor first.
// From then on the show may run by itself, untouched, for as long as it lasts.
void QtMainWindow::ShowOverScreen() {
  if (monitor_ != nullptr && windowHandle() != nullptr) windowHandle()->setScreen(monitor_);
  showFullScreen();
  raise();
  activateWindow();
  if (!awake_) awake_ = KeepScreenAwake();
}

// Without a window manager nobody gives a new window the keyboard; ask for it.
void QtMainWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  activateWindow();
}

void QtMainWindow::WhenFirstOnScreen(std::function<void()> then) {
  firstOnScreen_ = std::move(then);
}

// A paint reaches the screen when the whole window has been painted, after this event:
// `then` is queued behind it. Pictures of the window taken off the screen do not count.
void QtMainWindow::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  if (!firstOnScreen_ || windowHandle() == nullptr || !windowHandle()->isExposed()) return;
  QMetaObject::invokeMethod(this, std::exchange(firstOnScreen_, {}), Qt::QueuedConnection);
}

void QtMainWindow::keyReleaseEvent(QKeyEvent* event) {
  event->accept();
  if (event->isAutoRepeat()) return;
  std::int16_t keyCode = VirtualKeyOf(FactsOf(*event));
  const std::int16_t shift = ShiftMaskOf(event->modifiers());
  dispatch_.Run([&](FormEvents& handlers) { handlers.Form_KeyUp(keyCode, shift); });
}

void QtMainWindow::mousePressEvent(QMouseEvent* event) {
  event->accept();
}

void QtMainWindow::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  const std::int16_t button = ButtonCodeOf(event->button());
  if (button == 0) return;
  const std::int16_t shift = ShiftMaskOf(event->modifiers());
  const double twips = screen_.TwipsPerPixelX() * devicePixelRatioF();
  const auto x = static_cast<float>(event->position().x() * twips);
  const auto y = static_cast<float>(event->position().y() * twips);
  dispatch_.Run([&](FormEvents& handlers) { handlers.Form_MouseUp(button, shift, x, y); });
}

void QtMainWindow::mouseDoubleClickEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton) return;
  dispatch_.Run([](FormEvents& handlers) { handlers.Form_DblClick(); });
}

}  // namespace vistrama
