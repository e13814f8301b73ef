#pragma once

#include <QMessageBox>
#include <QString>

namespace vistrama {

// A message box with one OK button that, like a Windows message box, copies its title
// and text to the clipboard on Ctrl+C.
class CopyableMessageBox final : public QMessageBox {
 public:
  CopyableMessageBox(QMessageBox::Icon icon, const QString& title, const QString& text,
                     QWidget* parent);

  // What Ctrl+C puts on the clipboard.
  QString ClipboardText() const;

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QString title_;
  QString text_;
};

}  // namespace vistrama
