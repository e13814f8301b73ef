#include "platform/qt/program_icon.h"

#include <QByteArray>
#include <QPixmap>

#include "artwork/program_icon.h"

namespace vistrama {
namespace {

// Window managers show a window's icon at 64 pixels at most; the larger sides serve the
// application menus, which take them from the installed icon theme. Drawing only these
// keeps the icon's cost at start-up to a few milliseconds.
constexpr int kLargestWindowIcon = 64;

}  // namespace

QImage ProgramIconImage(int side) {
  const std::string png = ProgramIconPng(side);
  return QImage::fromData(QByteArray(png.data(), static_cast<qsizetype>(png.size())), "PNG");
}

QIcon ProgramIcon() {
  QIcon icon;
  for (const int side : kProgramIconSides) {
    if (side <= kLargestWindowIcon) icon.addPixmap(QPixmap::fromImage(ProgramIconImage(side)));
  }
  return icon;
}

}  // namespace vistrama
