#include "platform/qt/qt_dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QInputDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "platform/common/standard_error.h"
#include "platform/qt/copyable_message_box.h"

namespace vistrama {
namespace {

// Acts on the modal box once it is open.
void WhenTheBoxIsOpen(std::function<void(QWidget&)> act) {
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [poll, act] {
    if (QWidget* box = QApplication::activeModalWidget()) {
      poll->stop();
      poll->deleteLater();
      act(*box);
    }
  });
  poll->start(10);
}

TEST(StandardErrorTest, GivesNumberAndDescription) {
  EXPECT_EQ(StandardErrorText(Failure(FailureNumber::FileNotFound)),
            "Run-time error '53':\r\n\r\nFile not found");
  EXPECT_EQ(StandardErrorText(Failure(FailureNumber::InvalidPropertyValue)),
            "Run-time error '380':\r\n\r\nInvalid property value");
  EXPECT_STREQ(kStandardErrorTitle, "Vistrama");
}

TEST(CopyableMessageBoxTest, CtrlCCopiesTitleAndTextAsWindowsDoes) {
  CopyableMessageBox box(QMessageBox::Information, QStringLiteral("參數說明"),
                         QStringLiteral("第一行\r\n\r\n第二行"), nullptr);
  QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
  QApplication::sendEvent(&box, &copy);
  EXPECT_EQ(QApplication::clipboard()->text(),
            QStringLiteral("---------------------------\r\n參數說明\r\n"
                           "---------------------------\r\n第一行\r\n\r\n第二行\r\n"
                           "---------------------------\r\nOK\r\n"
                           "---------------------------\r\n"));
  EXPECT_EQ(box.text(), QStringLiteral("第一行\n\n第二行"));
  EXPECT_EQ(box.textFormat(), Qt::PlainText);
}

TEST(QtDialogsTest, MessageBoxReturnsOkHoweverItIsClosed) {
  QtDialogs dialogs;
  WhenTheBoxIsOpen([](QWidget& box) { box.close(); });
  EXPECT_EQ(dialogs.MsgBox("text", kMsgBoxInformation, "title"), kMsgBoxResultOk);
  WhenTheBoxIsOpen([](QWidget& box) {
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
      QKeyEvent escape(type, Qt::Key_Escape, Qt::NoModifier);
      QApplication::sendEvent(&box, &escape);
    }
  });
  EXPECT_EQ(dialogs.MsgBox("text", kMsgBoxCritical, "title"), kMsgBoxResultOk);
}

// The show's window, which counts the Esc releases that reach it.
class EscapeCounter final : public QWidget {
 public:
  int releases = 0;

 protected:
  void keyReleaseEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Escape) ++releases;
  }
};

// Esc closes a box on its release, and that release reaches the show's window once the
// box has closed, wherever the window system would have sent it; a press alone leaves
// the box open.
TEST(QtDialogsTest, EscReleasedOnABoxReachesTheShowWindow) {
  EscapeCounter show;
  show.show();
  QtDialogs dialogs;
  dialogs.SetOwner(&show);
  bool openAfterPress = false;
  WhenTheBoxIsOpen([&openAfterPress](QWidget& box) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : &box,
                            &press);
    openAfterPress = box.isVisible();
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&box, &release);
  });
  EXPECT_EQ(dialogs.InputBox("prompt", "title", "7"), "");
  EXPECT_TRUE(openAfterPress);
  EXPECT_EQ(show.releases, 0);
  QApplication::processEvents();
  EXPECT_EQ(show.releases, 1);
}

TEST(QtDialogsTest, MessageBoxShowsTitleIconAndText) {
  QtDialogs dialogs;
  QString title, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  WhenTheBoxIsOpen([&](QWidget& widget) {
    auto& box = static_cast<QMessageBox&>(widget);
    title = box.windowTitle();
    text = box.text();
    icon = box.icon();
    box.accept();
  });
  dialogs.ShowStandardError(Failure(FailureNumber::FileNotFound));
  EXPECT_EQ(title, QStringLiteral("Vistrama"));
  EXPECT_EQ(text, QStringLiteral("Run-time error '53':\n\nFile not found"));
  EXPECT_EQ(icon, QMessageBox::Critical);
}

TEST(QtDialogsTest, InputBoxReturnsTheTextEntered) {
  QtDialogs dialogs;
  QString title, prompt, shown;
  QStringList buttons;
  WhenTheBoxIsOpen([&](QWidget& widget) {
    auto& dialog = static_cast<QInputDialog&>(widget);
    title = dialog.windowTitle();
    prompt = dialog.labelText();
    shown = dialog.textValue();
    for (const auto* button : dialog.findChildren<QPushButton*>()) buttons << button->text();
    dialog.setTextValue(QStringLiteral("2.5"));
    dialog.accept();
  });
  EXPECT_EQ(dialogs.InputBox("請輸入圖形索引號碼", "跳到圖形索引號碼 = ?", "17"), "2.5");
  EXPECT_EQ(title, QStringLiteral("跳到圖形索引號碼 = ?"));
  EXPECT_EQ(prompt, QStringLiteral("請輸入圖形索引號碼"));
  EXPECT_EQ(shown, QStringLiteral("17"));
  buttons.sort();
  EXPECT_EQ(buttons, QStringList({QStringLiteral("取消"), QStringLiteral("確定")}));
}

TEST(QtDialogsTest, InputBoxCancelledReturnsEmptyText) {
  QtDialogs dialogs;
  WhenTheBoxIsOpen([](QWidget& widget) {
    auto& dialog = static_cast<QInputDialog&>(widget);
    dialog.setTextValue(QStringLiteral("5"));
    dialog.reject();
  });
  EXPECT_EQ(dialogs.InputBox("prompt", "title", ""), "");
}

}  // namespace
}  // namespace vistrama
