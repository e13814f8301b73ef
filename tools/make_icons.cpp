// Writes the program's icon images as PNG files, vistrama-<side>.png, into the folder
// given as the only argument, for the desktop integration to install.
#include <QDir>
#include <QGuiApplication>
#include <cstdio>

#include "platform/qt/program_icon.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: make_icons <output folder>\n", stderr);
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QDir folder(QString::fromLocal8Bit(argv[1]));
  if (!folder.mkpath(QStringLiteral("."))) return 1;
  for (const int side : vistrama::kProgramIconSides) {
    const QString path = folder.filePath(QStringLiteral("vistrama-%1.png").arg(side));
    if (!vistrama::ProgramIconImage(side).save(path)) {
      std::fprintf(stderr, "make_icons: cannot write %s\n", qPrintable(path));
      return 1;
    }
  }
  return 0;
}
