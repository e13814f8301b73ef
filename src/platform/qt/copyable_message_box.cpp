#include "platform/qt/copyable_message_box.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>

namespace vistrama {
namespace {

const QString kSeparator = QStringLiteral("---------------------------\r\n");

}  // namespace

// Line breaks arrive as CR LF; the box shows each pair as one line break.
CopyableMessageBox::CopyableMessageBox(QMessageBox::Icon icon, const QString& title,
                                       const QString& text, QWidget* parent)
    : QMessageBox(icon, title, QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
                  QMessageBox::Ok, parent),
      title_(title),
      text_(text) {
  setTextFormat(Qt::PlainText);
  setWindowModality(Qt::ApplicationModal);
  setEscapeButton(QMessageBox::Ok);
}

QString CopyableMessageBox::ClipboardText() const {
  return kSeparator + title_ + QStringLiteral("\r\n") + kSeparator + text_ +
         QStringLiteral("\r\n") + kSeparator + QStringLiteral("OK\r\n") + kSeparator;
}

// Without a window manager nobody gives a new window the keyboard; ask for it.
void CopyableMessageBox::showEvent(QShowEvent* event) {
  QMessageBox::showEvent(event);
  activateWindow();
}

void CopyableMessageBox::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy)) {
    QGuiApplication::clipboard()->setText(ClipboardText());
    event->accept();
    return;
  }
  QMessageBox::keyPressEvent(event);
}

}  // namespace vistrama
