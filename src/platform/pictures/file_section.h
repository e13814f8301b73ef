#pragma once

#include <QIODevice>

namespace vistrama {

// A part of a file as a device of its own, so that a picture inside another (a PNG in an
// ICO) is read by its own decoder without being copied out first. Reads only; the file
// is read at the section's positions and must outlive the section.
class FileSection : public QIODevice {
 public:
  FileSection(QIODevice& file, qint64 start, qint64 size);

  bool isSequential() const override { return false; }
  qint64 size() const override { return size_; }

 protected:
  qint64 readData(char* data, qint64 most) override;
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  QIODevice& file_;
  qint64 start_;
  qint64 size_;
};

}  // namespace vistrama
