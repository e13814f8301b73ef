#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace vistrama::testing {

// `picture` written as PNG and encoded by one of Debian's command-line encoders, which
// reads `{in}` and writes `{out}` as its arguments say; empty, with the reason recorded,
// when the encoder fails or takes more than a minute.
inline QByteArray EncodedByTool(const QImage& picture, const QString& program,
                                const QStringList& arguments, const QString& extension) {
  QTemporaryDir folder;
  EXPECT_TRUE(folder.isValid());
  const QString in = folder.filePath("in.png");
  const QString out = folder.filePath("out." + extension);
  EXPECT_TRUE(picture.save(in, "PNG"));
  QStringList filled;
  for (const QString& argument : arguments) {
    filled << QString(argument).replace("{in}", in).replace("{out}", out);
  }
  QProcess tool;
  tool.setProcessChannelMode(QProcess::MergedChannels);
  tool.start(program, filled);
  const bool ended = tool.waitForFinished(60'000);
  if (!ended) tool.kill();
  EXPECT_TRUE(ended && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0)
      << program.toStdString() << ": " << tool.readAll().toStdString();
  QFile encoded(out);
  if (!encoded.open(QIODevice::ReadOnly)) return {};
  return encoded.readAll();
}

}  // namespace vistrama::testing
