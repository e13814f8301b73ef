// A stand-in for a desktop's screen saver service on a private session bus: serves
// org.freedesktop.ScreenSaver or, with --portal, the desktop portal's inhibitor, and
// writes every call it gets as one line to the file it is given, after "ready".
//   screen_saver_stub [--portal] <log file>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QFile>
#include <QObject>
#include <QString>
#include <QTextStream>
#include <QVariantMap>

namespace {

QString logPath;

void Log(const QString& line) {
  QFile file(logPath);
  if (!file.open(QIODevice::Append | QIODevice::Text)) return;
  QTextStream(&file) << line << '\n';
}

}  // namespace

class ScreenSaver : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

 public slots:
  uint Inhibit(const QString& application, const QString& reason) {
    Log(QStringLiteral("Inhibit %1 | %2 | 42").arg(application, reason));
    return 42;
  }
  void UnInhibit(uint cookie) { Log(QStringLiteral("UnInhibit %1").arg(cookie)); }
};

class PortalInhibit : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Inhibit")

 public slots:
  QDBusObjectPath Inhibit(const QString& window, uint flags, const QVariantMap& options) {
    Log(QStringLiteral("Inhibit [%1] %2 | %3")
            .arg(window)
            .arg(flags)
            .arg(options.value(QStringLiteral("reason")).toString()));
    return QDBusObjectPath(QStringLiteral("/org/freedesktop/portal/desktop/request/1/show"));
  }
};

class PortalRequest : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Request")

 public slots:
  void Close() { Log(QStringLiteral("Close")); }
};

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList arguments = app.arguments();
  const bool portal = arguments.contains(QStringLiteral("--portal"));
  logPath = arguments.last();
  QDBusConnection bus = QDBusConnection::sessionBus();
  ScreenSaver screenSaver;
  PortalInhibit inhibit;
  PortalRequest request;
  constexpr auto kSlots = QDBusConnection::ExportAllSlots;
  const bool served =
      portal
          ? bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &inhibit,
                               kSlots) &&
                bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop/request/1/show"),
                                   &request, kSlots) &&
                bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"))
          : bus.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &screenSaver,
                               kSlots) &&
                bus.registerService(QStringLiteral("org.freedesktop.ScreenSaver"));
  if (!served) return 1;
  Log(QStringLiteral("ready"));
  return app.exec();
}

#include "screen_saver_stub.moc"
