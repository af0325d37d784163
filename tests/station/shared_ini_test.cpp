// TEVLOG.INI shared live by the host and the companions. The host rewrites
// it in place twenty times a second for a minute (Wine's own profile
// functions through winhost.exe, or inplace_writer, which writes the same
// way), while sidecar's transceiver link publishes a frequency that changes
// every 250 ms, cwpilot follows a WinKeyer's speed pot and lanyard watches the
// host. A watcher reads the file all the while, with a reader of its own.
// What must hold: no host key is ever lost, no host write is undone, every
// value of ours that the host did not itself overwrite (its read-modify-write
// takes no lock: the races it reports) stays, and the last ones are in the file.
#include "common/platform/windowbus.h"
#include "common/profile.h"
#include "tests/harness/harness.h"
#include "tests/winbridge/wineworld.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

using namespace testing_support;

namespace {

// The values of a file as a plain reader takes them: SECTION/KEY (upper
// case) to the first value; lines without '=' ignored.
std::map<QByteArray, QByteArray> iniValues(const QByteArray &text)
{
    std::map<QByteArray, QByteArray> values;
    QByteArray section;
    for (QByteArray line : text.split('\n')) {
        line = line.trimmed();
        if (line.startsWith('[') && line.contains(']')) {
            section = line.mid(1, line.indexOf(']') - 1).trimmed().toUpper();
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        if (eq > 0)
            values.try_emplace(section + '/' + line.left(eq).trimmed().toUpper(), line.mid(eq + 1).trimmed());
    }
    return values;
}

constexpr int kHostKeys = 20, kHostPerSecond = 60;

// Reads the file every few milliseconds and keeps what it saw of the keys
// that only ever grow: the host's counters, our frequency and keyer speed.
class Watcher {
public:
    explicit Watcher(QString path) : m_path(std::move(path)), m_thread([this] { run(); }) {}
    ~Watcher() { stop(); }
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    int reads() const { return m_reads; }
    int hostReverted() const { return m_hostReverted; }
    int oursReverted() const { return m_oursReverted; }
    QString firstProblem()
    {
        std::lock_guard lock(m_mutex);
        return m_first;
    }

private:
    void note(const QString &what)
    {
        std::lock_guard lock(m_mutex);
        if (m_first.isEmpty())
            m_first = what;
    }
    void run()
    {
        const QByteArray freq = "TRX/TEV_TRXCONTROL_FREQUENCY", speed = "WINKEY/DETECTED-SPEED-LPM";
        while (!m_stop) {
            QFile f(m_path);
            if (f.open(QIODevice::ReadOnly)) {
                const auto values = iniValues(f.readAll());
                f.close();
                ++m_reads;
                for (const auto &[name, value] : values) {
                    const bool host = name.startsWith("HOST/K");
                    if (!host && name != freq && name != speed)
                        continue;
                    const double v = value.toDouble();
                    const auto last = m_last.find(name);
                    if (last != m_last.end() && v < last->second) {
                        (host ? m_hostReverted : m_oursReverted)++;
                        note(QStringLiteral("%1 went back from %2 to %3").arg(QString::fromLatin1(name)).arg(last->second).arg(v));
                    }
                    m_last[name] = v;
                }
            }
            ::usleep(2000);
        }
    }
    QString m_path;
    std::map<QByteArray, double> m_last;   // each key's value at the last read
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_reads{0}, m_hostReverted{0}, m_oursReverted{0};
    std::mutex m_mutex;
    QString m_first;
    std::thread m_thread;
};

// A station whose companions all run: sidecar with its link on radiosim,
// cwpilot on winkeysim, lanyard as the network's master. The host's window
// is a process that lives as long as the station.
struct BusyStation {
    TempStation station;
    QString ini = station.file(QStringLiteral("TEVLOG.INI"));
    QProcess host;
    std::unique_ptr<ProgramRun> radio, sidecar, keyer, cwpilot, lanyard;
    std::map<QByteArray, QByteArray> hostSettings;   // what the host keeps there, to be kept

    BusyStation()
    {
        writeSmallCountryFiles(station.folders().TempPath);
        // The host's own settings: the demo's file and a section more.
        for (int k = 0; k < 40; ++k)
            station.write(QStringLiteral("HOSTCONFIG"), QStringLiteral("SETTING%1").arg(k), QStringLiteral("value %1").arg(k));
        host.start(QStringLiteral("sleep"), {QStringLiteral("600")});
        host.waitForStarted();
        station.write(QStringLiteral("SETUP"), QStringLiteral("MAIN-HWND"), QString::number(host.processId()));

        radio = std::make_unique<ProgramRun>(QStringLiteral("radiosim"),
            QStringList{QStringLiteral("--family"), QStringLiteral("kenwood"), QStringLiteral("--link"),
                        station.file(QStringLiteral("radio")), QStringLiteral("--hertz"), QStringLiteral("14000000")});
        EXPECT_TRUE(radio->waitForOutput(QStringLiteral("pty "), 5000));
        keyer = std::make_unique<ProgramRun>(QStringLiteral("winkeysim"), QStringList{QStringLiteral("--link"), station.file(QStringLiteral("wk"))});
        EXPECT_TRUE(keyer->waitForOutput(QStringLiteral("pty "), 5000));
        tev::Profile::writePath(station.file(QStringLiteral("ports.ini")), u"PORTS", u"COM3", station.file(QStringLiteral("radio")));
        tev::Profile::writePath(station.file(QStringLiteral("ports.ini")), u"PORTS", u"COM2", station.file(QStringLiteral("wk")));
        station.write(QStringLiteral("TRX"), QStringLiteral("PORT"), QStringLiteral("COM3"));
        station.write(QStringLiteral("TRX"), QStringLiteral("TYPE"), QStringLiteral("KENWOOD"));
        station.write(QStringLiteral("TRX"), QStringLiteral("POLLRATE"), QStringLiteral("0"));
        station.write(QStringLiteral("CW-PTT"), QStringLiteral("PORTNUMBER"), QStringLiteral("COM2"));
        station.write(QStringLiteral("CW-PTT"), QStringLiteral("WINKEY"), QStringLiteral("1"));
        station.write(QStringLiteral("NETWORK"), QStringLiteral("STATIONNUMBER"), QStringLiteral("1"));
        station.write(QStringLiteral("NETWORK"), QStringLiteral("MASTER"), QStringLiteral("1"));
        station.write(QStringLiteral("NETWORK"), QStringLiteral("ENABLED"), QStringLiteral("1"));
        for (int box = 1; box <= 12; ++box)
            QDir().mkpath(station.folders().NetworkPath + QString::number(box));
        putBytes(station.folders().NetworkPath + QStringLiteral("status1.net"), "1000\r\n40\r\n7025.0\r\nCW\r\n\r\nRUN\r\n");
        tev::Profile::flush();
        hostSettings = iniValues(fileBytes(ini));

        sidecar = std::make_unique<ProgramRun>(QStringLiteral("sidecar"), QStringList{QStringLiteral("--folder"), station.path()});
        EXPECT_TRUE(sidecar->waitForKey(ini, QStringLiteral("TEMP"), QStringLiteral("SIDECARRUN"), QStringLiteral("1"), 8000));
        EXPECT_TRUE(tev::platform::postMessage(u"DummyForm1", 2053, 22));
        tev::platform::flushPosted();
        EXPECT_TRUE(sidecar->waitForKey(ini, QStringLiteral("TRX"), QStringLiteral("TEV_TRXCONTROL_FREQUENCY"), QStringLiteral("14.0000"), 6000));
        cwpilot = std::make_unique<ProgramRun>(QStringLiteral("cwpilot"), QStringList{QStringLiteral("--folder"), station.path()});
        EXPECT_TRUE(cwpilot->waitForKey(ini, QStringLiteral("CW-PTT"), QStringLiteral("READY"), QStringLiteral("1"), 8000));
        lanyard = std::make_unique<ProgramRun>(QStringLiteral("lanyard"), QStringList{QStringLiteral("--folder"), station.path()});
        EXPECT_TRUE(waitUntil([&] { return fileBytes(station.folders().NetworkPath + QStringLiteral("online.net")).startsWith("1"); }, 20000));
    }
    ~BusyStation()
    {
        host.kill();
        host.waitForFinished();
    }

    // The host writes for 20 s (or TEVLOG_STRESS_SECONDS) while the radio
    // is tuned every 250 ms and the pot turned every 3 s; then the last
    // changes of ours, with the host quiet. hostDone says the host has
    // finished its writes.
    void run(const std::function<bool()> &hostDone, int seconds)
    {
        Watcher watcher(ini);
        const int dials = seconds * 4;
        int hertz = 14000000, wpm = 20;   // above the keyer's speed at the start
        for (int i = 0; i < dials || !hostDone(); ++i) {
            if (i < dials) {
                hertz += 100;
                radio->send("dial " + QByteArray::number(hertz) + '\n');
                if (i % 12 == 0 && wpm < 33)   // the pot spans 10 to 35 WPM
                    keyer->send("pot " + QByteArray::number(++wpm) + '\n');
            }
            waitUntil([] { return false; }, 250);
            ASSERT_LT(i, dials + 120) << "the host did not finish its writes";
        }
        hertz += 100;
        radio->send("dial " + QByteArray::number(hertz) + '\n');
        keyer->send("pot " + QByteArray::number(++wpm) + '\n');
        const QString mhz = QString::number(hertz / 1e6, 'f', 4);
        EXPECT_TRUE(sidecar->waitForKey(ini, QStringLiteral("TRX"), QStringLiteral("TEV_TRXCONTROL_FREQUENCY"), mhz, 3000));
        EXPECT_TRUE(cwpilot->waitForKey(ini, QStringLiteral("WINKEY"), QStringLiteral("DETECTED-SPEED-LPM"), QString::number(wpm * 5), 4000));
        watcher.stop();
        reads = watcher.reads();
        hostReverted = watcher.hostReverted();
        oursReverted = watcher.oursReverted();
        problem = watcher.firstProblem();
    }

    // What the file holds at the end, against what each writer wrote last.
    void check(int hostWrites)
    {
        const auto now = iniValues(fileBytes(ini));
        int lost = 0;
        for (const auto &[name, value] : hostSettings) {
            if (name.startsWith("TRX/TEV_TRXCONTROL") || name.startsWith("TEMP/") || name.startsWith("CW-PTT/")
                || name.startsWith("WINKEY/") || name.startsWith("NETWORK/") || name.startsWith("LASTSETUP/"))
                continue;   // the companions' own keys, and the state they publish
            const auto it = now.find(name);
            if (it == now.end() || it->second != value) {
                if (lost++ < 5)
                    ADD_FAILURE() << "host key " << name.toStdString() << " was " << value.toStdString() << ", now "
                                  << (it == now.end() ? "gone" : it->second.toStdString());
            }
        }
        EXPECT_EQ(lost, 0) << "of " << hostSettings.size() << " host keys";
        // The host's counters: key k holds the last i with (i - 1) % 20 == k.
        for (int k = 0; k < kHostKeys; ++k) {
            const int last = hostWrites - ((hostWrites - 1 - k) % kHostKeys + kHostKeys) % kHostKeys;
            const auto it = now.find("HOST/K" + QByteArray::number(k));
            EXPECT_TRUE(it != now.end() && it->second == QByteArray::number(last)) << "K" << k;
        }
        EXPECT_EQ(now.at("CW-PTT/READY"), "1");
        EXPECT_EQ(hostReverted, 0) << problem.toStdString();
        EXPECT_GT(reads, 1000);
        EXPECT_TRUE(sidecar->running());
        EXPECT_TRUE(cwpilot->running());
        EXPECT_TRUE(lanyard->running());
        EXPECT_TRUE(sidecar->boxes().isEmpty()) << sidecar->boxes().join(u'\n').toStdString();
        EXPECT_TRUE(cwpilot->boxes().isEmpty()) << cwpilot->boxes().join(u'\n').toStdString();
    }

    int reads = 0, hostReverted = 0, oursReverted = 0;
    QString problem;
};

// What wiped a station's TEVLOG.INI: a full copy renamed into place (a new
// file), then truncated in place and written again 300 ms later through the
// same descriptor, as the host's profile functions do when their program
// stalls after truncating; meanwhile the radio moves, so the link writes.
TEST(SharedIni, ACopyRenamedInThenRewrittenInPlaceLosesNothing)
{
    BusyStation s;
    const QByteArray full = fileBytes(s.ini);
    const auto before = iniValues(full);
    const QString copy = s.station.file(QStringLiteral("TEVLOG.INI.new"));
    ASSERT_TRUE(putBytes(copy, full));
    ASSERT_EQ(::rename(QFile::encodeName(copy).constData(), QFile::encodeName(s.ini).constData()), 0);
    const int fd = ::open(QFile::encodeName(s.ini).constData(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, 0), 0);
    s.radio->send("dial 14100000\n");
    waitUntil([] { return false; }, 300);
    ASSERT_EQ(::write(fd, full.constData(), size_t(full.size())), full.size());
    ::close(fd);

    EXPECT_TRUE(s.sidecar->waitForKey(s.ini, QStringLiteral("TRX"), QStringLiteral("TEV_TRXCONTROL_FREQUENCY"), QStringLiteral("14.1000"), 4000));
    const auto after = iniValues(fileBytes(s.ini));
    int lost = 0;
    for (const auto &[name, value] : before)
        lost += !after.count(name);
    EXPECT_EQ(lost, 0) << "of " << before.size() << " keys";
    EXPECT_EQ(after.at("SETUP/MAIN-HWND"), before.at("SETUP/MAIN-HWND"));
    EXPECT_EQ(after.at("TRX/TYPE"), "KENWOOD");
    EXPECT_TRUE(s.sidecar->running());
    EXPECT_TRUE(s.cwpilot->running());
}

int stressSeconds()
{
    const int s = qEnvironmentVariableIntValue("TEVLOG_STRESS_SECONDS");
    return s > 0 ? s : 20;   // the suite's run; a longer one before a change to the profile files
}

TEST(SharedIni, AHostWritingInPlaceBesideThreeCompanions)
{
    BusyStation s;
    const int seconds = stressSeconds(), writes = seconds * kHostPerSecond;
    ProgramRun writer(QStringLiteral("inplace_writer"),
                      {s.ini, QStringLiteral("HOST"), QStringLiteral("K"), QString::number(kHostKeys),
                       QString::number(kHostPerSecond), QString::number(writes)});
    s.run([&] { return !writer.running(); }, seconds);
    ASSERT_TRUE(writer.waitForExit(5000));
    const QString out = writer.output();
    ASSERT_TRUE(out.contains(QStringLiteral("done %1").arg(writes))) << out.toStdString();
    const int races = out.section(QStringLiteral("races "), 1).section(u'\n', 0, 0).toInt();
    s.check(writes);
    // A value of ours goes back only when the host's own unlocked
    // read-modify-write raced with our write.
    EXPECT_LE(s.oursReverted, races) << s.problem.toStdString();
    std::printf("[ figures  ] %d host writes, %d reads by the watcher, %d races of the host's, %d values of ours undone\n",
                writes, s.reads, races, s.oursReverted);
}

TEST(SharedIni, WinesProfileFunctionsBesideThreeCompanions)
{
    WineWorld &w = WineWorld::get();
    if (!w.why.isEmpty())
        GTEST_FAIL() << w.why.toStdString();
    BusyStation s;
    QTemporaryDir own;
    std::unique_ptr<ProgramRun> host = w.run(QStringLiteral("winhost.exe"), {own.path() + QStringLiteral("/host.ini")});
    ASSERT_TRUE(host->waitForOutput(QStringLiteral("hwnd "), 30000));
    const int seconds = stressSeconds(), writes = seconds * kHostPerSecond;
    host->send("pace " + QFile::encodeName(s.ini) + " HOST K " + QByteArray::number(kHostKeys) + ' '
               + QByteArray::number(kHostPerSecond) + ' ' + QByteArray::number(writes) + '\n');
    s.run([&] { return host->output().contains(QStringLiteral("paced ")); }, seconds);
    ASSERT_TRUE(host->output().contains(QStringLiteral("paced %1").arg(writes))) << host->output().toStdString();
    s.check(writes);
    // Wine's functions take no lock: a value of ours written between its
    // read and its write of the file is undone by it (they do not tell us
    // when); the last ones, written with the host quiet, are in the file.
    std::printf("[ figures  ] %d host writes under Wine, %d reads by the watcher, %d values of ours undone by the host\n",
                writes, s.reads, s.oursReverted);
    host->send("quit\n");
    host->waitForExit(10000);
}

} // namespace
