#include "platform/win32gui/input_box_template.h"

#include <string_view>

namespace vistrama {
namespace {

constexpr WORD kButtonClass = 0x0080;
constexpr WORD kEditClass = 0x0081;
constexpr WORD kStaticClass = 0x0082;
constexpr WORD kShellFontPoints = 9;
// The prompts are Traditional Chinese, so are their buttons: 確定 and 取消.
constexpr std::wstring_view kOkText = L"\u78BA\u5B9A";
constexpr std::wstring_view kCancelText = L"\u53D6\u6D88";

struct Item {
  DWORD style;
  short x, y, cx, cy;
  WORD id;
  WORD windowClass;
  std::wstring_view text;
};

void PutDword(std::vector<WORD>& words, DWORD value) {
  words.push_back(LOWORD(value));
  words.push_back(HIWORD(value));
}

void PutText(std::vector<WORD>& words, std::wstring_view text) {
  for (const wchar_t c : text) words.push_back(static_cast<WORD>(c));
  words.push_back(0);
}

void PutItem(std::vector<WORD>& words, const Item& item) {
  if (words.size() % 2 != 0) words.push_back(0);  // each item starts on a DWORD
  PutDword(words, item.style | WS_CHILD | WS_VISIBLE);
  PutDword(words, 0);
  for (const short value : {item.x, item.y, item.cx, item.cy}) {
    words.push_back(static_cast<WORD>(value));
  }
  words.push_back(item.id);
  words.push_back(0xFFFF);
  words.push_back(item.windowClass);
  PutText(words, item.text);
  words.push_back(0);  // no creation data
}

}  // namespace

std::vector<WORD> InputBoxTemplate() {
  const Item items[] = {
      {SS_LEFT | SS_NOPREFIX, 7, 7, 180, 54, kInputBoxPrompt, kStaticClass, L""},
      {BS_DEFPUSHBUTTON | WS_TABSTOP, 195, 7, 58, 14, IDOK, kButtonClass, kOkText},
      {BS_PUSHBUTTON | WS_TABSTOP, 195, 25, 58, 14, IDCANCEL, kButtonClass, kCancelText},
      {ES_AUTOHSCROLL | ES_LEFT | WS_BORDER | WS_TABSTOP, 7, 66, 246, 13, kInputBoxText, kEditClass,
       L""},
  };
  std::vector<WORD> words;
  PutDword(words, DS_SHELLFONT | DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU);
  PutDword(words, 0);
  words.push_back(static_cast<WORD>(std::size(items)));
  for (const short value : {0, 0, 260, 86}) words.push_back(static_cast<WORD>(value));
  words.push_back(0);  // no menu
  words.push_back(0);  // the standard dialog class
  PutText(words, L"");
  words.push_back(kShellFontPoints);
  PutText(words, L"MS Shell Dlg");
  for (const Item& item : items) PutItem(words, item);
  return words;
}

}  // namespace vistrama
