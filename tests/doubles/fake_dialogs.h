#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/dialogs.h"

namespace vistrama::testing {

struct ShownBox {
  std::string text;
  std::int32_t style;
  std::string title;
};

struct AskedInput {
  std::string prompt;
  std::string title;
  std::string defaultText;
};

// Records every box; input boxes answer from a queue (empty text, like Cancel, when it
// runs dry). `whileOpen` runs while a box is open, to play events that arrive meanwhile.
class FakeDialogs final : public Dialogs {
 public:
  std::vector<ShownBox> boxes;
  std::vector<AskedInput> inputs;
  std::deque<std::string> answers;
  std::vector<Failure> standardErrors;
  std::function<void()> whileOpen;

  std::int32_t MsgBox(const std::string& text, std::int32_t style,
                      const std::string& title) override {
    boxes.push_back({text, style, title});
    if (whileOpen) whileOpen();
    return kMsgBoxResultOk;
  }

  std::string InputBox(const std::string& prompt, const std::string& title,
                       const std::string& defaultText) override {
    inputs.push_back({prompt, title, defaultText});
    if (whileOpen) whileOpen();
    if (answers.empty()) return "";
    std::string answer = answers.front();
    answers.pop_front();
    return answer;
  }

  void ShowStandardError(const Failure& failure) override { standardErrors.push_back(failure); }
};

}  // namespace vistrama::testing
