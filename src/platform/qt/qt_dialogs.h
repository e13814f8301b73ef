#pragma once

#include <QPointer>
#include <QWidget>

#include "platform/dialogs.h"

namespace vistrama {

// The modal boxes on Qt. Each box is application-modal and stands at the platform's
// default place: over the show's window while that is visible, else over the desktop
// (a failure during start-up comes before the window is shown).
class QtDialogs final : public Dialogs {
 public:
  // The window that owns the boxes while it is visible.
  void SetOwner(QWidget* window) { owner_ = window; }

  std::int32_t MsgBox(const std::string& text, std::int32_t style,
                      const std::string& title) override;
  std::string InputBox(const std::string& prompt, const std::string& title,
                       const std::string& defaultText) override;
  void ShowStandardError(const Failure& failure) override;

 private:
  QWidget* Parent() const;

  QPointer<QWidget> owner_;
};

}  // namespace vistrama
