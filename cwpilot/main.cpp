// cwpilot: the keyer. The host starts it in its folder and drives it with
// window messages to its hidden window DummyForm (Dummy2Form for the second
// radio); TEVLOG.INI CW-PTT/READY says whether it can key.
#include "common/platform/signals.h"
#include "common/stationfiles.h"
#include "common/ui/gui.h"
#include "cwpilot/ui/keyerwindow.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    tev::startGuiProgram(QStringLiteral("cwpilot"));
    const tev::StationFiles files(QApplication::arguments());
    const tev::Profile &profile = files.profile;

    tev::KeyerWindow keyer(files.folders, profile, tev::KeyerParts::machine(profile));
    QObject::connect(&keyer, &tev::KeyerWindow::ended, &app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    // SIGTERM and SIGINT take the close path: CW and PTT off, READY "0".
    tev::platform::onTerminationSignals([&keyer] { keyer.unload(); });
    if (!keyer.start())
        return 1;
    std::fprintf(stderr, "cwpilot: window %s, keying with %s\n", qPrintable(keyer.title()),
                 qPrintable(profile.read(u"CW-PTT", u"TIMING", u"a keyer")));
    return app.exec();
}
