#include "platform/qt/start_refusal.h"

#include <QMessageLogContext>
#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/process.h"

namespace vistrama {
namespace {

struct HeldMessage {
  QtMsgType type;
  QString text;
};

// Qt starts on the main thread, before any thread of its own could log.
std::string refusalLine;
QtMessageHandler passOn = nullptr;
std::vector<HeldMessage> held;

// Qt's Wayland platform ends the process itself, with status 1, after this warning.
bool WaylandConnectionBroke(const QString& text) {
  return text.startsWith(QLatin1String("The Wayland connection"));
}

void Hold(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type == QtFatalMsg || WaylandConnectionBroke(text)) {
    std::fprintf(stderr, "vistrama: %s\n", refusalLine.c_str());
    std::fflush(stderr);
    std::_Exit(static_cast<int>(ExitStatus::UnhandledFailure));
  }
  held.push_back({type, text});
}

}  // namespace

StartRefusal::StartRefusal(std::string refusal) {
  refusalLine = std::move(refusal);
  passOn = qInstallMessageHandler(Hold);
}

StartRefusal::~StartRefusal() {
  qInstallMessageHandler(passOn);
  const QMessageLogContext context;
  for (const HeldMessage& message : held) {
    if (passOn != nullptr) {
      passOn(message.type, context, message.text);
    } else {
      std::fprintf(stderr, "%s\n", qPrintable(message.text));
    }
  }
  held.clear();
}

}  // namespace vistrama
