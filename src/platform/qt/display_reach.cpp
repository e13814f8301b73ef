#include "platform/qt/display_reach.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QLibraryInfo>
#include <QString>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#ifdef VISTRAMA_X11
#include <xcb/xcb.h>
#endif

namespace vistrama {
namespace {

std::string_view Environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string_view() : std::string_view(value);
}

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// The platforms to try, in order: the user's, else Qt's own choice, with the named
// Wayland compositor after X11 where Qt would try X11 alone.
std::vector<std::string> PlatformsToTry() {
  std::string list(Environment("QT_QPA_PLATFORM"));
  if (list.empty()) {
    list = "xcb";
    const std::string desktops = std::string(Environment("XDG_CURRENT_DESKTOP")) + ":" +
                                 std::string(Environment("XDG_SESSION_DESKTOP"));
    if (Environment("XDG_SESSION_TYPE") == "wayland" && !Contains(desktops, "GNOME") &&
        !Contains(desktops, "gnome")) {
      list = "wayland;xcb";
    } else if (!Environment("WAYLAND_DISPLAY").empty()) {
      list = "xcb;wayland";
    }
  }
  std::vector<std::string> platforms;
  std::size_t start = 0;
  while (start <= list.size()) {
    const std::size_t end = std::min(list.find(';', start), list.size());
    const std::string entry = list.substr(start, end - start);
    if (!entry.empty()) platforms.push_back(entry.substr(0, entry.find(':')));
    start = end + 1;
  }
  return platforms;
}

std::string XcbRefusal() {
  const std::string_view display = Environment("DISPLAY");
  return display.empty() ? std::string("no X display is named (DISPLAY is not set)")
                         : "the X display " + std::string(display) + " cannot be reached";
}

std::string XcbFailure() {
#ifdef VISTRAMA_X11
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  const bool reached = xcb_connection_has_error(connection) == 0;
  xcb_disconnect(connection);
  return reached ? "" : XcbRefusal();
#else
  return "";
#endif
}

bool WaylandPluginInstalled(const std::string& platform) {
  const QString file = QStringLiteral("platforms/libq%1.so").arg(QString::fromStdString(platform));
  QStringList folders =
      QString::fromLocal8Bit(qgetenv("QT_PLUGIN_PATH")).split(u':', Qt::SkipEmptyParts);
  folders << QLibraryInfo::path(QLibraryInfo::PluginsPath);
  for (const QString& folder : folders) {
    if (QDir(folder).exists(file)) return true;
  }
  return platform == "wayland" && WaylandPluginInstalled("wayland-generic");
}

// The compositor's socket, as libwayland-client finds it: WAYLAND_DISPLAY (wayland-0
// when unset), absolute or in XDG_RUNTIME_DIR.
std::string WaylandSocket() {
  std::string name(Environment("WAYLAND_DISPLAY"));
  if (name.empty()) name = "wayland-0";
  const std::string_view runtime = Environment("XDG_RUNTIME_DIR");
  if (name.front() == '/' || runtime.empty()) return name;
  return std::string(runtime) + "/" + name;
}

std::string WaylandFailure(const std::string& platform) {
  if (!WaylandPluginInstalled(platform)) {
    return "Qt's Wayland platform is not installed (install qt6-wayland, or set "
           "QT_QPA_PLATFORM=xcb)";
  }
  if (!Environment("WAYLAND_SOCKET").empty()) return "";
  const std::string path = WaylandSocket();
  if (path.front() != '/') {
    return "no Wayland compositor can be found (XDG_RUNTIME_DIR is not set)";
  }
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  bool reached = false;
  if (path.size() < sizeof(address.sun_path)) {
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    reached = socket >= 0 &&
              ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (socket >= 0) ::close(socket);
  }
  return reached ? "" : "no Wayland compositor answers at " + path;
}

std::string WaylandRefusal() {
  if (!Environment("WAYLAND_SOCKET").empty()) {
    return "the Wayland compositor of WAYLAND_SOCKET refused the connection";
  }
  return "no Wayland compositor answers at " + WaylandSocket();
}

}  // namespace

DisplayReach ReachDisplay() {
  DisplayReach reach;
  for (const std::string& platform : PlatformsToTry()) {
    std::string failure;
    if (platform == "xcb") {
      failure = XcbFailure();
      if (failure.empty())
        return {.unreachable = "", .platform = platform, .refusal = XcbRefusal()};
    } else if (platform.starts_with("wayland")) {
      failure = WaylandFailure(platform);
      if (failure.empty())
        return {.unreachable = "", .platform = platform, .refusal = WaylandRefusal()};
    } else {
      return {};
    }
    reach.unreachable += (reach.unreachable.empty() ? "" : ", and ") + failure;
  }
  return reach;
}

}  // namespace vistrama
