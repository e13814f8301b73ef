#include "platform/qt/program_icon.h"

#include <QByteArray>
#include <QPixmap>

#include "system/posix/program_icon.h"

namespace vistrama {

QImage ProgramIconImage(int side) {
  const std::string png = ProgramIconPng(side);
  return QImage::fromData(QByteArray(png.data(), static_cast<qsizetype>(png.size())), "PNG");
}

QIcon ProgramIcon() {
  QIcon icon;
  for (const int side : kProgramIconSides)
    icon.addPixmap(QPixmap::fromImage(ProgramIconImage(side)));
  return icon;
}

}  // namespace vistrama
