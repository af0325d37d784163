// skyrelay: the TCP network beside the host: hands every QSO the host logs
// to the other stations and theirs to the host, keeps a slave's QSOs until
// the master has them, brings a (re)connecting slave's log up to date,
// shows who is online and carries the talk lines; ends when the host's
// window is gone.
//
//   skyrelay [--folder DIR] [--key FILE] [--listen-base N] [--connect-base N]
//   skyrelay --new-key FILE      writes a new network key (copy it to every station)
#include "common/keys/network.h"
#include "common/messagebox.h"
#include "common/platform/signals.h"
#include "common/stationfiles.h"
#include "common/ui/gui.h"
#include "skyrelay/relay.h"
#include "skyrelay/secure.h"
#include "skyrelay/ui/netwindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QStandardPaths>

#include <cstdio>

namespace {

// Outside the program folder, which the station network may share.
QString defaultKeyFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/tevlog/skyrelay.key");
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    tev::startGuiProgram(QStringLiteral("skyrelay"));
    QCommandLineParser parser;
    parser.addOptions({
        {QStringLiteral("folder"), QStringLiteral("The station's program folder."), QStringLiteral("dir")},
        {QStringLiteral("key"), QStringLiteral("The network key file."), QStringLiteral("file"), defaultKeyFile()},
        {QStringLiteral("new-key"), QStringLiteral("Write a new network key and end."), QStringLiteral("file")},
        {QStringLiteral("listen-base"), QStringLiteral("The master listens on this + station."), QStringLiteral("n"),
         QString::number(tev::skyrelay::kPortBase)},
        {QStringLiteral("connect-base"), QStringLiteral("A slave connects to this + station."), QStringLiteral("n"),
         QString::number(tev::skyrelay::kPortBase)},
    });
    parser.addHelpOption();
    parser.process(app);

    if (parser.isSet(QStringLiteral("new-key"))) {
        const QString path = parser.value(QStringLiteral("new-key"));
        QDir().mkpath(QFileInfo(path).absolutePath());
        QString why;
        if (!tev::skyrelay::writeNetworkKey(path, tev::skyrelay::newNetworkKey(), &why)) {
            std::fprintf(stderr, "skyrelay: %s\n", qPrintable(why));
            return 1;
        }
        std::printf("skyrelay: new network key in %s (owner only); copy it to every station\n", qPrintable(path));
        return 0;
    }

    const tev::StationFiles files(QApplication::arguments());
    // One skyrelay a station: a second one would send every QSO twice.
    const auto lock = tev::lockStationProgram(files.folders, QStringLiteral("skyrelay"));
    if (!lock) {
        tev::Message_Box(QStringLiteral("skyrelay already runs for this station (%1).").arg(files.folders.ProgramPath),
                         QStringLiteral("Inet TevLog"));
        return 0;
    }

    tev::skyrelay::RelaySettings s;
    s.station = files.profile.readInt(u"NETWORK", u"INETSTATIONNUMBER", 1);
    s.masterAddress = files.profile.read(u"NETWORK", u"IP-MASTER", u"192.168.0.255");
    s.listenBase = parser.value(QStringLiteral("listen-base")).toInt();
    s.connectBase = parser.value(QStringLiteral("connect-base")).toInt();
    QString why;
    const std::optional<QByteArray> key = tev::skyrelay::readNetworkKey(parser.value(QStringLiteral("key")), &why);
    if (key)
        s.networkKey = *key;

    tev::skyrelay::Skyrelay relay(files.folders, files.profile, s);
    tev::skyrelay::NetWindow window(relay, files.profile);
    QObject::connect(&window, &tev::skyrelay::NetWindow::ended, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    window.show();
    // SIGTERM and SIGINT take the close path: a master tells its slaves it shut down.
    tev::platform::onTerminationSignals([&window] { window.close(); });
    relay.start();
    if (!key)
        relay.statusChanged(QStringLiteral("No link: %1").arg(why));
    return app.exec();
}
