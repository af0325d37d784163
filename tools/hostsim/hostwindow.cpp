/*
 * Plays the host's part on the window bus for sidecar. The constructor builds a command picker, a
 * state line and a capped log view. start() opens the bus window, publishes the process id as
 * SETUP/MAIN-HWND and launches sidecar with the station folder. Two timers drive the profile side:
 * one shows what the profile says about sidecar, the radio link and the host every 500 ms, and the
 * other writes LASTSETUP/ACTUAL-UTC every 5 s. Bus messages arrive in received() and go through
 * note() to standard output and the log view. Closing stops sidecar first, then clears MAIN-HWND
 * and closes the bus before the application quits.
 */
#include "tools/hostsim/hostwindow.h"

#include "common/folders.h"
#include "common/keys/lastsetup.h"
#include "common/keys/setup.h"
#include "common/keys/temp.h"
#include "common/keys/trx.h"
#include "common/platform/host.h"
#include "common/profile.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>
#include <unistd.h>

namespace hostsim {
namespace {

// One menu entry: the number posted as the wParam of message 2053, and the label shown beside it.
struct CommandName {
    int code;
    const char *text;
};
// What the host asks of sidecar, as the operator's menu shows it.
constexpr CommandName kCommands[] = {
    {14, "Band map 1"},        {15, "Band map 2"},         {16, "Band map 3"},      {20, "Multiplier window"},
    {21, "DX cluster"},        {6, "Call check"},          {10, "DXCC check"},      {12, "Zone check"},
    {8, "State check"},        {9, "Multiplier check"},    {11, "Call area check"}, {30, "Digital terminal"},
    {22, "Start the TRX link"}, {23, "TRX setup"},         {7, "Network talk"},     {4, "ADIF export"},
    {13, "Online logger"},     {17, "Own contest"},        {5, "Call comments"},    {3, "Watch the host"},
    {255, "End sidecar"},
};

} // namespace

HostWindow::HostWindow(const tev::Profile &profile, QString folder, QString sidecarProgram)
    : m_profile(profile), m_folder(std::move(folder)), m_sidecarProgram(std::move(sidecarProgram)),
      m_bus(QString::fromUtf16(tev::platform::kHostWindowTitle)), m_log(new QPlainTextEdit),
      m_command(new QComboBox), m_state(new QLabel)
{
    setWindowTitle(QStringLiteral("TevLog (stand-in) - %1").arg(m_folder));
    m_log->setReadOnly(true);
    // Keeps only the last 5000 lines, so a long session does not grow the log view without bound.
    m_log->setMaximumBlockCount(5000);
    for (const CommandName &c : kCommands)
        m_command->addItem(QStringLiteral("%1  %2").arg(c.code).arg(QLatin1String(c.text)), c.code);
    auto *send = new QPushButton(QStringLiteral("Send to sidecar"));
    connect(send, &QPushButton::clicked, this, &HostWindow::sendCommand);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Command 2053:")));
    row->addWidget(m_command, 1);
    row->addWidget(send);
    auto *central = new QWidget;
    auto *layout = new QVBoxLayout(central);
    layout->addLayout(row);
    m_state->setTextFormat(Qt::PlainText);
    layout->addWidget(m_state);
    layout->addWidget(m_log, 1);
    connect(&m_stateTimer, &QTimer::timeout, this, &HostWindow::showState);
    m_stateTimer.start(500);
    // Writes the UTC time as "HH:mm"; it is called once right away so the key is set before the
    // first 5 s tick.
    auto tick = [this] {
        m_profile.write(tev::keys::lastsetup::ACTUAL_UTC, QDateTime::currentDateTimeUtc().toString(QStringLiteral("HH:mm")));
    };
    connect(&m_clock, &QTimer::timeout, this, tick);
    m_clock.start(5000);
    tick();
    setCentralWidget(central);
    resize(640, 360);

    connect(&m_bus, &tev::platform::MessageWindow::messageReceived, this, &HostWindow::received);
    // Sidecar's standard output and error go straight to hostsim's own, interleaved with the lines
    // note() prints.
    m_sidecar.setProcessChannelMode(QProcess::ForwardedChannels);
    // The exit code is both logged and passed on through finished(), which runHost uses to close
    // the window when sidecar ends.
    connect(&m_sidecar, &QProcess::finished, this, [this](int code, QProcess::ExitStatus) {
        note(QStringLiteral("sidecar ended with code %1").arg(code));
        Q_EMIT finished(code);
    });
}

// After closeEvent the process is no longer running, so this second call returns at once.
HostWindow::~HostWindow() { stopSidecar(); }

bool HostWindow::start()
{
    // Fails when the bus window cannot be opened, which the header ties to the host's title
    // already being taken; nothing is written to the profile then.
    if (!m_bus.open())
        return false;
    // The process id is written as the MAIN-HWND value; closeEvent sets it back to "0".
    m_profile.write(tev::keys::setup::MAIN_HWND, QString::number(::getpid()));
    m_profile.write(tev::keys::setup::TEVLOGISVISIBLE, u"1");
    note(QStringLiteral("host window TevLog open, MAIN-HWND %1").arg(::getpid()));
    if (!m_sidecarProgram.isEmpty()) {
        m_sidecar.start(m_sidecarProgram, {QStringLiteral("--folder"), m_folder});
        note(QStringLiteral("started %1 --folder %2").arg(m_sidecarProgram, m_folder));
    }
    return true;
}

void HostWindow::showState()
{
    const QString run = m_profile.read(tev::keys::temp::SIDECARRUN);
    // Either window title counts, so the line shows "yes" whichever of the two sidecar has open.
    const bool window = tev::platform::windowExists(u"DummyForm1") || tev::platform::windowExists(u"DummyForm2");
    const QString trx = m_profile.read(tev::keys::trx::TEV_TRXCONTROL);
    // SIDECARRUN "1" reads as running, and anything else, empty included, as not running;
    // TRXCONTROL "1" reads as link up. Unset radio keys fall back to "-".
    m_state->setText(QStringLiteral("sidecar: %1    TEMP/SIDECARRUN=%2    command window on the bus: %3\n"
                                    "host: LASTBAND=%4  LASTMODE=%5  CONTESTMODE=%6\n"
                                    "radio: %7    %8 MHz    band %9")
                         .arg(run == u"1" ? QStringLiteral("running") : QStringLiteral("not running"), run,
                              window ? QStringLiteral("yes") : QStringLiteral("no"),
                              m_profile.read(tev::keys::lastsetup::LASTBAND), m_profile.read(tev::keys::lastsetup::LASTMODE),
                              m_profile.read(tev::keys::temp::CONTESTMODE.section, tev::keys::temp::CONTESTMODE.name, u""),
                              trx == u"1" ? QStringLiteral("link up") : QStringLiteral("no link"),
                              m_profile.read(tev::keys::trx::TEV_TRXCONTROL_FREQUENCY.orElse(u"-")),
                              m_profile.read(tev::keys::trx::TEV_TRXCONTROL_BAND.orElse(u"-")))
                     + QStringLiteral("    mode %1").arg(m_profile.read(tev::keys::trx::TEV_TRXCONTROL_MODE.orElse(u"-"))));
}

void HostWindow::note(const QString &line)
{
    // Flushed at once so a script reading hostsim's output through a pipe sees each line as it
    // happens.
    std::printf("%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
    m_log->appendPlainText(QDateTime::currentDateTimeUtc().toString(QStringLiteral("HH:mm:ss.zzz ")) + line);
}

void HostWindow::received(quint32 msg, quint64 wParam, qint64 lParam)
{
    if (msg == tev::platform::WM_ACTIVATE) {
        note(QStringLiteral("activate"));
        raise();
        activateWindow();
    } else if (msg == tev::platform::WM_KEYDOWN) {
        // hostKeyName can give null for a code it has no name for; "?" is printed then.
        const char *name = tev::hostKeyName(int(wParam));
        note(QStringLiteral("key %1 %2 %3").arg(wParam).arg(lParam).arg(QLatin1String(name ? name : "?")));
    } else {
        note(QStringLiteral("message %1 %2 %3").arg(msg).arg(wParam).arg(lParam));
    }
}

void HostWindow::sendCommand()
{
    const int code = m_command->currentData().toInt();
    // The command goes to DummyForm2 when the profile's folders report so2rFolder, else to
    // DummyForm1.
    const QString title = m_profile.folders().so2rFolder() ? QStringLiteral("DummyForm2") : QStringLiteral("DummyForm1");
    // postMessage reports false when no window with that title is on the bus, and the log line
    // then says so.
    const bool sent = tev::platform::postMessage(title, 2053, quint64(code));
    note(sent ? QStringLiteral("sent 2053 %1 to %2").arg(code).arg(title)
              : QStringLiteral("no window %1 to send to").arg(title));
}

void HostWindow::changeEvent(QEvent *event)
{
    // Only window state changes count: minimised writes "2" and any other state writes "3", while
    // start() wrote "1". The base handler still runs afterwards.
    if (event->type() == QEvent::WindowStateChange)
        m_profile.write(tev::keys::setup::TEVLOGISVISIBLE, isMinimized() ? u"2" : u"3");
    QMainWindow::changeEvent(event);
}

void HostWindow::stopSidecar()
{
    if (m_sidecar.state() == QProcess::NotRunning)
        return;
    // 255 is the "End sidecar" entry of the menu; flushPosted pushes it out before the wait
    // begins.
    tev::platform::postMessage(u"DummyForm1", 2053, 255);
    tev::platform::flushPosted();
    // Sidecar gets 3 s to end on its own; after that it is terminated and given 2 s more, and the
    // result of that last wait is not checked.
    if (!m_sidecar.waitForFinished(3000)) {
        m_sidecar.terminate();
        m_sidecar.waitForFinished(2000);
    }
}

void HostWindow::closeEvent(QCloseEvent *event)
{
    stopSidecar();
    // MAIN-HWND goes back to "0" after sidecar has been stopped and before the bus window closes.
    m_profile.write(tev::keys::setup::MAIN_HWND, u"0");
    m_bus.close();
    event->accept();
    QCoreApplication::quit();
}

} // namespace hostsim
