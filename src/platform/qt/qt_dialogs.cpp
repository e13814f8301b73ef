#include "platform/qt/qt_dialogs.h"

#include <QInputDialog>
#include <QLabel>
#include <QTimer>

#include "platform/common/standard_error.h"
#include "platform/qt/box_placement.h"
#include "platform/qt/copyable_message_box.h"
#include "platform/qt/escape_release.h"

namespace vistrama {
namespace {

constexpr std::int32_t kIconMask = 0x70;
constexpr std::int32_t kIconQuestion = 32;
constexpr std::int32_t kIconExclamation = 48;

QMessageBox::Icon IconOf(std::int32_t style) {
  switch (style & kIconMask) {
    case kMsgBoxCritical:
      return QMessageBox::Critical;
    case kIconQuestion:
      return QMessageBox::Question;
    case kIconExclamation:
      return QMessageBox::Warning;
    case kMsgBoxInformation:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

QString Text(const std::string& text) {
  return QString::fromStdString(text);
}

// A window manager need not give the keyboard back to the window under a box that
// closes (openbox does not, to a window kept out of the taskbar); ask for it.
void GiveKeyboardBack(QWidget* parent) {
  if (parent != nullptr) parent->activateWindow();
}

// Shows the prompt as the plain text it is, whatever characters it holds.
void ShowPromptAsPlainText(QInputDialog& dialog) {
  for (auto* label : dialog.findChildren<QLabel*>()) label->setTextFormat(Qt::PlainText);
}

}  // namespace

QWidget* QtDialogs::Parent() const {
  return owner_ != nullptr && owner_->isVisible() ? owner_.data() : nullptr;
}

// The box has one button, OK, and every way of closing it counts as OK.
std::int32_t QtDialogs::MsgBox(const std::string& text, std::int32_t style,
                               const std::string& title) {
  QWidget* parent = Parent();
  CopyableMessageBox box(IconOf(style), Text(title), Text(text), parent);
  PlaceOverShow(box, owner_);
  {
    const EscapeClosesOnRelease escape(box, parent);
    box.exec();
  }
  GiveKeyboardBack(parent);
  return kMsgBoxResultOk;
}

std::string QtDialogs::InputBox(const std::string& prompt, const std::string& title,
                                const std::string& defaultText) {
  QWidget* parent = Parent();
  QInputDialog dialog(parent);
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.setWindowTitle(Text(title));
  dialog.setLabelText(Text(prompt));
  dialog.setTextValue(Text(defaultText));
  // The prompts are Traditional Chinese; so are their buttons, whatever the locale.
  dialog.setOkButtonText(QStringLiteral("確定"));
  dialog.setCancelButtonText(QStringLiteral("取消"));
  ShowPromptAsPlainText(dialog);
  PlaceOverShow(dialog, owner_);
  const EscapeClosesOnRelease escape(dialog, parent);
  // Without a window manager nobody gives a new window the keyboard; ask for it.
  QTimer::singleShot(0, &dialog, [&dialog] { dialog.activateWindow(); });
  const bool accepted = dialog.exec() == QDialog::Accepted;
  GiveKeyboardBack(parent);
  return accepted ? dialog.textValue().toStdString() : std::string();
}

void QtDialogs::ShowStandardError(const Failure& failure) {
  MsgBox(StandardErrorText(failure), kMsgBoxCritical, kStandardErrorTitle);
}

}  // namespace vistrama
