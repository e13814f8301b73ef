#include "platform/qt/published_display_profile.h"

#include <QGuiApplication>
#include <QScreen>
#include <cstdint>
#include <vector>

#include "platform/pictures/colour/colour_conversion.h"
#include "platform/pictures/colour/display_profile.h"

#ifdef VISTRAMA_X11
#include <xcb/xcb.h>

#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#endif

namespace vistrama {

#ifdef VISTRAMA_X11
namespace {

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// The property's bytes; none when it is missing, not 8-bit, or over the limit of a
// profile, which is never fetched whole.
std::vector<std::uint8_t> RootProperty(xcb_connection_t* connection, const std::string& name) {
  const Reply<xcb_intern_atom_reply_t> atom(
      xcb_intern_atom_reply(
          connection,
          xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(name.size()), name.data()),
          nullptr),
      &std::free);
  if (!atom || atom->atom == XCB_ATOM_NONE) return {};
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  if (screen == nullptr) return {};
  const auto words = static_cast<std::uint32_t>(kMostColourProfileBytes / 4);
  const Reply<xcb_get_property_reply_t> property(
      xcb_get_property_reply(connection,
                             xcb_get_property(connection, 0, screen->root, atom->atom,
                                              XCB_GET_PROPERTY_TYPE_ANY, 0, words),
                             nullptr),
      &std::free);
  if (!property || property->format != 8 || property->bytes_after != 0) return {};
  const auto* bytes = static_cast<const std::uint8_t*>(xcb_get_property_value(property.get()));
  const auto length = static_cast<std::size_t>(xcb_get_property_value_length(property.get()));
  return std::vector<std::uint8_t>(bytes, bytes + length);
}

}  // namespace
#endif

void PublishDisplayProfile(const QScreen& monitor) {
#ifdef VISTRAMA_X11
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
  if (connection == nullptr) return;
  const auto index = QGuiApplication::screens().indexOf(&monitor);
  const std::string name =
      index <= 0 ? std::string("_ICC_PROFILE") : "_ICC_PROFILE_" + std::to_string(index);
  SetDisplayProfile(RootProperty(connection, name));
#else
  (void)monitor;
#endif
}

}  // namespace vistrama
