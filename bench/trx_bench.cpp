// The transceiver link on its hot path: what a poll costs the link itself,
// against the radio's own answer on a pseudo-terminal (a simulated Kenwood),
// and the line time of a real 9600 baud port for the same bytes.
#include "common/folders.h"
#include "common/profile.h"
#include "sidecar/station/station.h"
#include "sidecar/trx/link/rigctld.h"
#include "sidecar/trx/link/trxlink.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

struct LinkBench {
    QTemporaryDir dir;
    tev::ProgramFolders folders{dir.path()};
    tev::Profile profile{folders};
    tev::Station station{folders, profile};
    tev::TrxLink link{station};
    LinkBench()
    {
        profile.write(u"TRX", u"TYPE", u"KENWOOD");
        profile.write(u"TRX", u"PORT", u"NONE");
        link.TRX_Initialisierung();
    }
};

QByteArray ifAnswer(qint64 hertz)
{
    QByteArray a = "IF" + QByteArray::number(hertz).rightJustified(11, '0') + "     +0000000000";
    a.resize(29, '0');
    return a + "20000000;";
}

// A poll whose answer repeats the last frequency: the usual case.
void LinkPollUnchanged(benchmark::State &state)
{
    static auto &b = *new LinkBench;
    const QByteArray answer = ifAnswer(14025300);
    b.link.received(answer);
    for (auto _ : state) {
        b.link.received(answer);
        tev::Profile::flush();   // one poll, one pass
    }
}

// A poll whose answer carries a new frequency: published in TEVLOG.INI.
void LinkPollNewFrequency(benchmark::State &state)
{
    static auto &b = *new LinkBench;
    qint64 hertz = 14000000;
    for (auto _ : state) {
        hertz += 100;
        b.link.received(ifAnswer(hertz));
        tev::Profile::flush();   // published: TEVLOG.INI replaced at the end of the pass
    }
}

// "IF;" out and the 38-character answer back from radiosim on a pty.
void RadioAnswerOnPty(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("radio"));
    QProcess radio;
    radio.start(QCoreApplication::applicationDirPath() + QStringLiteral("/radiosim"),
                {QStringLiteral("--family"), QStringLiteral("kenwood"), QStringLiteral("--link"), link});
    if (!radio.waitForStarted() || !radio.waitForReadyRead(5000)) {
        state.SkipWithError("radiosim did not start");
        return;
    }
    const int fd = ::open(QFile::encodeName(link).constData(), O_RDWR | O_NOCTTY);
    termios raw{};
    ::tcgetattr(fd, &raw);
    ::cfmakeraw(&raw);
    ::cfsetspeed(&raw, B9600);
    ::tcsetattr(fd, TCSANOW, &raw);
    char buffer[128];
    for (auto _ : state) {
        [[maybe_unused]] auto w = ::write(fd, "IF;", 3);
        int got = 0;
        while (got < 38) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 1000) <= 0)
                break;
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            got += int(n);
        }
    }
    ::close(fd);
    radio.kill();
    radio.waitForFinished();
}

} // namespace

BENCHMARK(LinkPollUnchanged);
BENCHMARK(LinkPollNewFrequency);
BENCHMARK(RadioAnswerOnPty)->Iterations(200);

// A rigctld client's "f" over loopback, answered from the link's last poll
// (no radio round trip): the row is one question and its answer.
namespace {

void RigctldGetFrequency(benchmark::State &state)
{
    tev::RigState rig;
    rig.frequency = [] { return std::optional<qint64>(14025300); };
    rig.mode = [] { return QStringLiteral("CW"); };
    rig.ptt = [] { return false; };
    rig.canPtt = [] { return false; };
    rig.setFrequency = [](qint64, const void *, tev::RigState::Done done) { done(0); };
    rig.setMode = [](const QString &, const void *, tev::RigState::Done done) { done(0); };
    rig.setPtt = [](bool) {};
    tev::RigctldServer server(rig);
    if (!server.listen(QStringLiteral("127.0.0.1"), 0)) {
        state.SkipWithError("no port");
        return;
    }
    QTcpSocket client;
    client.connectToHost(QStringLiteral("127.0.0.1"), server.port());
    client.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    if (!client.waitForConnected(3000)) {
        state.SkipWithError("no connection");
        return;
    }
    QByteArray answer;
    for (auto _ : state) {
        client.write("f\n");
        client.flush();
        answer.clear();
        while (!answer.endsWith('\n')) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            answer += client.readAll();
        }
    }
    if (answer != "14025300\n")
        state.SkipWithError("a wrong answer");
}

} // namespace

BENCHMARK(RigctldGetFrequency);
