// skyhost: a host stand-in for skyrelay. Names itself the host (SETUP/MAIN-HWND),
// keeps a log, hands its own QSOs over and takes the received ones.
//
//   skyhost --folder DIR --station N [--auto MS] [--count N] [--prefix CALL]
// Standard input: "qso CALL [COMMENT]" logs a QSO; "quit" ends (the host's
// window is then gone). Reports: "logged <line>", "received <line>".
#include "common/stationfiles.h"
#include "tools/common/cli.h"
#include "tools/common/stdinlines.h"
#include "tools/skyhost/hostside.h"

#include <QCoreApplication>
#include <QTimer>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const tev::StationFiles files(args);
    const int station = argument(args, "--station", QStringLiteral("1")).toInt();
    const int autoMs = argument(args, "--auto", QStringLiteral("0")).toInt();
    const int count = argument(args, "--count", QStringLiteral("0")).toInt();
    const QString prefix = argument(args, "--prefix", QStringLiteral("DL%1AB").arg(station));
    files.profile.write(u"SETUP", u"MAIN-HWND", QString::number(QCoreApplication::applicationPid()));
    skyhost::HostSide host(files.profile, files.folders, station);
    host.openLog();
    tev::Profile::flush();
    say(QStringLiteral("host of station %1 ready, log %2").arg(station).arg(host.logPath()));

    auto logOne = [&host](const QString &call, const QString &comment) {
        say(QStringLiteral("logged ") + host.logQso(call, comment).left(24));
    };
    StdinLines input([&](const QString &line) {
        const QStringList words = line.trimmed().split(u' ', Qt::SkipEmptyParts);
        if (words.value(0) == u"qso" && words.size() >= 2)
            logOne(words[1], words.mid(2).join(u' '));
        else if (words.value(0) == u"quit")
            QCoreApplication::quit();
    });
    QTimer pump;
    qsizetype reported = 0;
    QObject::connect(&pump, &QTimer::timeout, [&host, &reported] {
        host.pump();
        for (; reported < host.received().size(); ++reported)
            say(QStringLiteral("received ") + host.received()[reported].left(24).trimmed());
    });
    pump.start(20);
    int made = 0;
    QTimer automatic;
    QObject::connect(&automatic, &QTimer::timeout, [&] {
        if (count > 0 && made >= count)
            return automatic.stop();
        ++made;
        logOne(QStringLiteral("%1%2").arg(prefix).arg(made), {});
    });
    if (autoMs > 0)
        automatic.start(autoMs);
    const int code = app.exec();
    files.profile.write(u"SETUP", u"MAIN-HWND", u"0");
    tev::Profile::flush();
    return code;
}
