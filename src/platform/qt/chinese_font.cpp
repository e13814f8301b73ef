#include "platform/qt/chinese_font.h"

#include <QFontDatabase>
#include <QStringList>
#include <cstdio>

namespace vistrama {

void SayWhenNoChineseFont() {
  if (!QFontDatabase::families(QFontDatabase::TraditionalChinese).isEmpty()) return;
  std::fputs(
      "vistrama: no installed font holds Traditional Chinese, so the texts show as boxes "
      "(install fonts-noto-cjk)\n",
      stderr);
}

}  // namespace vistrama
