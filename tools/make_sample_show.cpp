// Writes the sample show.
//
//   make_sample_show <folder>                   its pictures into <folder>/samples and
//                                               <folder>/Index.vtm that lists them
//   make_sample_show --index <file> <folder>    only the index file, listing the pictures
//                                               as lying in <folder> (where the
//                                               installation puts them)
//
// Index.vtm leaves the drive prefix empty, so its folder lies on the drive of the
// program's folder; on POSIX that is C:, which stands for the root, and the folder is
// written as the absolute path with backslashes.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <cstdio>
#include <cstring>

#include "sample_artwork.h"

namespace {

using vistrama::samples::SamplePicture;
using vistrama::samples::SamplePictures;

constexpr int kJpegQuality = 90;

// JPEG takes a quality; PNG takes the same number as a compression level, best left to Qt.
int QualityFor(const QString& fileName) {
  return fileName.endsWith(QStringLiteral(".jpg")) ? kJpegQuality : -1;
}

QString Quoted(const QString& field) {
  return QLatin1Char('"') + field + QLatin1Char('"');
}

// Auto-advance on, 4 seconds, looping on, one start-over, drive prefix empty.
QByteArray IndexText(const QString& samplesFolder) {
  QString text = QStringLiteral("True,4,True,1,\r\n");
  QString folder = QDir::cleanPath(samplesFolder);
  folder.replace(QLatin1Char('/'), QLatin1Char('\\'));
  text += folder + QStringLiteral(",") + Quoted(QStringLiteral("範例展示 Sample show")) +
          QStringLiteral("\r\n");
  for (const SamplePicture& picture : SamplePictures()) {
    text +=
        picture.fileName + QStringLiteral(",") + Quoted(picture.caption) + QStringLiteral("\r\n");
  }
  return text.toUtf8();
}

bool WriteIndex(const QString& path, const QString& samplesFolder) {
  const QByteArray bytes = IndexText(samplesFolder);
  QFile file(path);
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() &&
      file.flush()) {
    return true;
  }
  std::fprintf(stderr, "make_sample_show: cannot write %s\n", qPrintable(path));
  return false;
}

bool DrawPictures(const QString& samplesFolder) {
  if (!QDir().mkpath(samplesFolder)) return false;
  for (const SamplePicture& picture : SamplePictures()) {
    const QString path = QDir(samplesFolder).filePath(picture.fileName);
    if (!picture.draw().save(path, nullptr, QualityFor(picture.fileName))) {
      std::fprintf(stderr, "make_sample_show: cannot write %s\n", qPrintable(path));
      return false;
    }
  }
  return true;
}

QString Argument(const char* argument) {
  return QDir(QString::fromLocal8Bit(argument)).absolutePath();
}

}  // namespace

int main(int argc, char** argv) {
  const bool indexOnly = argc == 4 && std::strcmp(argv[1], "--index") == 0;
  if (argc != 2 && !indexOnly) {
    std::fputs(
        "usage: make_sample_show <folder>\n"
        "       make_sample_show --index <index file> <folder of the pictures>\n",
        stderr);
    return 2;
  }
  if (indexOnly) return WriteIndex(Argument(argv[2]), Argument(argv[3])) ? 0 : 1;

  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QDir folder(Argument(argv[1]));
  const QString samplesFolder = folder.filePath(QStringLiteral("samples"));
  if (!DrawPictures(samplesFolder)) return 1;
  return WriteIndex(folder.filePath(QStringLiteral("Index.vtm")), samplesFolder) ? 0 : 1;
}
