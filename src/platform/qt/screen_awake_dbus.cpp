#include "platform/qt/screen_awake_dbus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QString>
#include <QVariantMap>
#include <utility>

namespace vistrama {
namespace {

const QString kReason = QStringLiteral("A slide show is running");
// A service that does not answer in time must not hold up the show.
constexpr int kCallMilliseconds = 1000;

// A connection of its own for each inhibition: the services tie an inhibition to the
// connection that asked for it, and a name once closed is not opened again.
QString ConnectionName() {
  static int inhibitions = 0;
  return QStringLiteral("vistrama-screen-awake-%1").arg(++inhibitions);
}

class BusInhibition final : public ScreenAwake {
 public:
  BusInhibition(QDBusMessage release, QDBusConnection bus)
      : release_(std::move(release)), bus_(std::move(bus)) {}

  ~BusInhibition() override {
    bus_.call(release_, QDBus::Block, kCallMilliseconds);
    const QString name = bus_.name();
    bus_ = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus(name);
  }

 private:
  QDBusMessage release_;
  QDBusConnection bus_;
};

std::unique_ptr<ScreenAwake> InhibitScreenSaver(const QDBusConnection& bus) {
  const QString service = QStringLiteral("org.freedesktop.ScreenSaver");
  const QString path = QStringLiteral("/org/freedesktop/ScreenSaver");
  QDBusMessage inhibit =
      QDBusMessage::createMethodCall(service, path, service, QStringLiteral("Inhibit"));
  inhibit << QStringLiteral("Vistrama") << kReason;
  const QDBusReply<quint32> cookie = bus.call(inhibit, QDBus::Block, kCallMilliseconds);
  if (!cookie.isValid()) return nullptr;
  QDBusMessage release =
      QDBusMessage::createMethodCall(service, path, service, QStringLiteral("UnInhibit"));
  release << cookie.value();
  return std::make_unique<BusInhibition>(std::move(release), bus);
}

std::unique_ptr<ScreenAwake> InhibitThroughPortal(const QDBusConnection& bus) {
  constexpr quint32 kIdle = 8;
  QDBusMessage inhibit = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.portal.Desktop"),
      QStringLiteral("/org/freedesktop/portal/desktop"),
      QStringLiteral("org.freedesktop.portal.Inhibit"), QStringLiteral("Inhibit"));
  inhibit << QString() << kIdle << QVariantMap{{QStringLiteral("reason"), kReason}};
  const QDBusReply<QDBusObjectPath> request = bus.call(inhibit, QDBus::Block, kCallMilliseconds);
  if (!request.isValid()) return nullptr;
  QDBusMessage release = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.portal.Desktop"), request.value().path(),
      QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Close"));
  return std::make_unique<BusInhibition>(std::move(release), bus);
}

}  // namespace

std::unique_ptr<ScreenAwake> InhibitOverSessionBus() {
  const QString name = ConnectionName();
  const QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
  std::unique_ptr<ScreenAwake> awake;
  if (bus.isConnected()) {
    awake = InhibitScreenSaver(bus);
    if (!awake) awake = InhibitThroughPortal(bus);
  }
  if (!awake) QDBusConnection::disconnectFromBus(name);
  return awake;
}

}  // namespace vistrama
