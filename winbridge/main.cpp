// winbridge: the Linux half of the bridge to the host under Wine. Start it,
// then tevbridge.exe under Wine beside the host (same user, same session):
// the host's window messages reach the companions on this machine's bus and
// their keys and activation reach the host.
//
//   winbridge [--folder DIR] [--session FILE] [--port N]
#include "common/folders.h"
#include "common/platform/host.h"
#include "common/platform/signals.h"
#include "common/profile.h"
#include "winbridge/relay.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({
        {QStringLiteral("folder"), QStringLiteral("The station's program folder."), QStringLiteral("dir")},
        {QStringLiteral("session"), QStringLiteral("Where the port and token for tevbridge.exe are kept."),
         QStringLiteral("file"), tev::platform::bridgeSessionFile()},
        {QStringLiteral("port"), QStringLiteral("The loopback port (0: any free one)."), QStringLiteral("n"),
         QStringLiteral("0")},
    });
    parser.addHelpOption();
    parser.process(app);

    const tev::ProgramFolders folders = tev::ProgramFolders::fromArguments(app.arguments());
    tev::Profile profile(folders);
    tev::bridge::BridgeRelay relay(profile, parser.value(QStringLiteral("session")));
    QString why;
    if (!relay.listen(quint16(parser.value(QStringLiteral("port")).toUInt()), &why)) {
        std::fprintf(stderr, "winbridge: %s\n", qPrintable(why));
        return 1;
    }
    QObject::connect(&relay, &tev::bridge::BridgeRelay::bridgeChanged, [](bool up) {
        std::printf("winbridge: %s\n", up ? "tevbridge.exe connected" : "tevbridge.exe gone");
        std::fflush(stdout);
    });
    std::printf("winbridge: listening on 127.0.0.1:%u, session %s\n", relay.port(), qPrintable(relay.sessionFile()));
    std::fflush(stdout);
    tev::platform::onTerminationSignals([] { QCoreApplication::quit(); });
    return app.exec();
}
