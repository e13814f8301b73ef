// Writes the sample show into the folder given as the only argument (the folder of the
// executable): its pictures into samples/ and Index.vtm beside them, so that the program
// started without an argument shows them.
//
// Index.vtm leaves the drive prefix empty, so its folder lies on the drive of the
// program's folder; on POSIX that is C:, which stands for the root, and the folder is
// written as the absolute path with backslashes.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <cstdio>
#include <vector>

#include "sample_artwork.h"

namespace {

using vistrama::samples::SamplePicture;

constexpr int kJpegQuality = 90;

// JPEG takes a quality; PNG takes the same number as a compression level, best left to Qt.
int QualityFor(const QString& fileName) {
  return fileName.endsWith(QStringLiteral(".jpg")) ? kJpegQuality : -1;
}

QString Quoted(const QString& field) {
  return QLatin1Char('"') + field + QLatin1Char('"');
}

// Auto-advance on, 4 seconds, looping on, one start-over, drive prefix empty.
QByteArray IndexText(const QString& samplesFolder, const std::vector<SamplePicture>& pictures) {
  QString text = QStringLiteral("True,4,True,1,\r\n");
  QString folder = QDir::toNativeSeparators(samplesFolder);
  folder.replace(QLatin1Char('/'), QLatin1Char('\\'));
  text += folder + QStringLiteral(",") + Quoted(QStringLiteral("範例展示 Sample show")) +
          QStringLiteral("\r\n");
  for (const auto& picture : pictures) {
    text +=
        picture.fileName + QStringLiteral(",") + Quoted(picture.caption) + QStringLiteral("\r\n");
  }
  return text.toUtf8();
}

bool Write(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
         file.write(bytes) == bytes.size() && file.flush();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: make_sample_show <folder of the executable>\n", stderr);
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QDir folder(QDir(QString::fromLocal8Bit(argv[1])).absolutePath());
  const QString samplesFolder = folder.filePath(QStringLiteral("samples"));
  if (!QDir().mkpath(samplesFolder)) return 1;

  const std::vector<SamplePicture> pictures{
      vistrama::samples::SunsetLandscape(), vistrama::samples::NorthernLights(),
      vistrama::samples::SmallComposition(), vistrama::samples::SquareFlower()};
  for (const auto& picture : pictures) {
    const QString path = QDir(samplesFolder).filePath(picture.fileName);
    if (!picture.image.save(path, nullptr, QualityFor(picture.fileName))) {
      std::fprintf(stderr, "make_sample_show: cannot write %s\n", qPrintable(path));
      return 1;
    }
  }
  if (!Write(folder.filePath(QStringLiteral("Index.vtm")), IndexText(samplesFolder, pictures))) {
    std::fputs("make_sample_show: cannot write Index.vtm\n", stderr);
    return 1;
  }
  return 0;
}
