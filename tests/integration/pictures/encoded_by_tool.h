#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <chrono>
#include <thread>
#include <vector>

namespace vistrama::testing {

// The file `input` (a name ending in `inExtension`) converted by one of Debian's
// command-line encoders, which reads `{in}` and writes `{out}` as its arguments say;
// empty, with the reason recorded, when the encoder fails or takes more than a minute.
inline QByteArray ConvertedByTool(const QByteArray& input, const QString& inExtension,
                                  const QString& program, const QStringList& arguments,
                                  const QString& extension) {
  QTemporaryDir folder;
  EXPECT_TRUE(folder.isValid());
  const QString in = folder.filePath("in." + inExtension);
  const QString out = folder.filePath("out." + extension);
  const QByteArray said = QFile::encodeName(folder.filePath("said.txt"));
  QFile inFile(in);
  EXPECT_TRUE(inFile.open(QIODevice::WriteOnly) && inFile.write(input) == input.size());
  inFile.close();
  std::vector<QByteArray> filled{QFile::encodeName(program)};
  for (const QString& argument : arguments) {
    filled.push_back(
        QFile::encodeName(QString(argument).replace("{in}", in).replace("{out}", out)));
  }
  std::vector<char*> argv;
  for (QByteArray& argument : filled) argv.push_back(argument.data());
  argv.push_back(nullptr);
  // posix_spawn rather than QProcess: ThreadSanitizer's runtime cannot follow the clone
  // call with which Qt starts a process, and the decoders' tests run under it too.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, said.constData(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t child = -1;
  const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = -1;
  bool ended = false;
  if (spawned == 0) {
    // Generous: an encoder shares the machine with whole builds and sanitized runs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    while (!(ended = ::waitpid(child, &status, WNOHANG) == child) &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!ended) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
    }
  }
  QFile output(QString::fromLocal8Bit(said));
  const QByteArray message = output.open(QIODevice::ReadOnly) ? output.readAll() : QByteArray();
  EXPECT_TRUE(ended && WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << program.toStdString() << ": " << message.toStdString();
  QFile encoded(out);
  if (!encoded.open(QIODevice::ReadOnly)) return {};
  return encoded.readAll();
}

// `picture` written as PNG and encoded by one of Debian's command-line encoders.
inline QByteArray EncodedByTool(const QImage& picture, const QString& program,
                                const QStringList& arguments, const QString& extension) {
  QByteArray png;
  QBuffer buffer(&png);
  EXPECT_TRUE(buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "PNG"));
  return ConvertedByTool(png, "png", program, arguments, extension);
}

}  // namespace vistrama::testing
