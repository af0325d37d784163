/*
 * Helpers for the test programs: they start the project's programs as child processes and watch
 * them, lay out throwaway station folders, and make small files and disks. ProgramRun runs each
 * child headless and offscreen, with its own box-log folder. All of its waits go through
 * waitUntil, which keeps the event loop turning so output and process state keep updating.
 * TempStation copies demo/ into a temporary folder and builds ProgramFolders, then Profile, on
 * that copy. startClusterNode and startSimulatedRadio wait on ProgramRun output to learn a port or
 * confirm a pty before they return.
 */
#include "tests/harness/harness.h"

#include "common/folders.h"
#include "common/profile.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTcpServer>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>

namespace testing_support {

QString programPath(const QString &name)
{
    // A relative name is joined to the build's binary folder; a name starting with '/' is used
    // unchanged.
    return name.startsWith(u'/') ? name : QStringLiteral(TEVLOG_BIN_DIR "/") + name;
}

quint16 freeLoopbackPort()
{
    // Port 0 lets the system pick a port. The probe closes on return, so the port is free only at
    // that moment. If listening fails, serverPort() gives 0.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

bool waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return condition();
        // A short local loop quits after 10 ms, letting queued events such as process output
        // arrive; polling is thus about 10 ms apart.
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

QString dxDeLine(const char *spotter, double kHz, const char *call, const char *comment, int hour, int minute)
{
    // The spotter is cut to 8 characters plus ':' and padded to 9, so "DX de " plus it fills 15
    // columns. 14025.0 prints as "  14025.0", ending at column 24. The call is cut to 12
    // characters and the comment to 31.
    const QByteArray from = QByteArray(spotter).left(8) + ':';
    return QString::asprintf("DX de %-9s%9.1f  %-12.12s %-31.31s%02d%02dZ", from.constData(), kHz, call, comment, hour,
                             minute);
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool putBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // Only a complete write counts as success.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

SmallDisk::SmallDisk(const QString &folder, const char *size) : m_at(QFile::encodeName(folder))
{
    QDir().mkpath(folder);
    const QByteArray options = QByteArray("size=") + size;
    // Mounting needs privilege; on failure the system error text is kept for why().
    m_mounted = ::mount("tmpfs", m_at.constData(), "tmpfs", 0, options.constData()) == 0;
    if (!m_mounted)
        m_why = QStringLiteral("no tmpfs of our own here: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
}

SmallDisk::~SmallDisk()
{
    if (m_mounted)
        ::umount2(m_at.constData(), MNT_DETACH);
}

QString SmallDisk::fill() const
{
    const QString filler = QFile::decodeName(m_at) + QStringLiteral("/filler");
    QFile f(filler);
    if (f.open(QIODevice::WriteOnly)) {
        const QByteArray block(1024, 'x');
        // Each 1 KiB block is flushed so QFile's buffer cannot hide the out-of-space error. The
        // loop stops at the first short write or failed flush, leaving the filler for the caller
        // to remove.
        while (f.write(block) == block.size() && f.flush()) {
        }
    }
    return filler;
}

void writeSmallCountryFiles(const QString &tempPath)
{
    QDir().mkpath(tempPath);
    // Each file holds three CRLF lines, and line i of every file describes the same entry.
    const char *files[8][3] = {
        {"ctyDXCCFile.dat", "DL\r\nDL\r\nK\r\n", ""},      {"ctyPrefixFile.dat", "DL\r\nDA\r\nW\r\n", ""},
        {"ctyContinentFile.dat", "EU\r\nEU\r\nNA\r\n", ""}, {"ctyCQZoneFile.dat", "14\r\n14\r\n5\r\n", ""},
        {"ctyITUZoneFile.dat", "28\r\n28\r\n8\r\n", ""},    {"ctyNordFile.dat", "5100\r\n5100\r\n3760\r\n", ""},
        {"ctyWestFile.dat", "-1000\r\n-1000\r\n9187\r\n", ""}, {"ctyCountryFile.dat", "Germany\r\nGermany\r\nUnited States\r\n", ""},
    };
    for (const auto &f : files) {
        QFile file(tempPath + QLatin1String(f[0]));
        if (file.open(QIODevice::WriteOnly))
            file.write(f[1]);
    }
}

TempStation::TempStation(bool fromDemo)
{
    const QString root = m_dir.path() + u'/';
    if (fromDemo) {
        const QString demo = QStringLiteral(TEVLOG_SOURCE_DIR "/demo");
        QDirIterator it(demo, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString from = it.next();
            const QString relative = QDir(demo).relativeFilePath(from);
            QDir(root).mkpath(QFileInfo(relative).path());
            QFile::copy(from, root + relative);
            // Copies are set to owner read-write so tests can rewrite them.
            QFile(root + relative).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        }
    }
    QDir(root).mkpath(QStringLiteral("Temp"));
    m_folders = std::make_unique<tev::ProgramFolders>(root);
    m_profile = std::make_unique<tev::Profile>(*m_folders);
}

TempStation::~TempStation() = default;

QString TempStation::path() const { return m_folders->ProgramPath; }

QString TempStation::read(const QString &section, const QString &key) const
{
    // A missing key reads as an empty string.
    return m_profile->read(section, key, u"");
}

void TempStation::write(const QString &section, const QString &key, const QString &value) const
{
    m_profile->write(section, key, value);
}

ProgramRun::ProgramRun(const QString &program, const QStringList &arguments)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TEVLOG_BOX_LOG"), m_boxDir.path() + QStringLiteral("/boxes.txt"));
    env.insert(QStringLiteral("TEVLOG_HEADLESS"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.setReadChannel(QProcess::StandardOutput);
    // Standard error is read and discarded so a full pipe cannot block the child.
    QObject::connect(&m_process, &QProcess::readyReadStandardError, &m_process,
                     [this] { m_process.readAllStandardError(); });   // boxes are in the box log
    m_process.start(programPath(program), arguments);
    m_process.waitForStarted(10000);
}

ProgramRun::~ProgramRun()
{
    // A child still running is killed and given up to 5 s to end.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool ProgramRun::waitForKey(const QString &iniFile, const QString &section, const QString &key,
                            const QString &value, int timeoutMs)
{
    // The default "\x01" keeps a missing key from matching the awaited value, even an empty one.
    return waitUntil([&] { return tev::Profile::readPath(iniFile, section, key, u"\x01") == value; }, timeoutMs);
}

bool ProgramRun::waitForExit(int timeoutMs)
{
    return waitUntil([&] { return m_process.state() == QProcess::NotRunning; }, timeoutMs);
}

QStringList ProgramRun::boxes() const
{
    QFile log(m_boxDir.path() + QStringLiteral("/boxes.txt"));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

QString ProgramRun::output()
{
    // Reading consumes the channel, so the text is accumulated in m_output.
    m_output += QString::fromLocal8Bit(m_process.readAllStandardOutput());
    return m_output;
}

bool ProgramRun::waitForOutput(const QString &text, int timeoutMs)
{
    return waitUntil([&] { return output().contains(text); }, timeoutMs);
}

std::unique_ptr<ProgramRun> startClusterNode(QString &port, const QStringList &extra)
{
    auto node = std::make_unique<ProgramRun>(QStringLiteral("clustersim"),
                                             QStringList{QStringLiteral("--port"), QStringLiteral("0")} + extra);
    // With --port 0 the node picks its own port; from a first line such as "port 40123", the
    // second word becomes port. Without that output within 5 s, port is left unchanged.
    if (node->waitForOutput(QStringLiteral("port "), 5000))
        port = node->output().section(u'\n', 0, 0).section(u' ', 1);
    return node;
}

std::unique_ptr<ProgramRun> startSimulatedRadio(TempStation &station, const QString &family, const QString &type,
                                                const QStringList &extra)
{
    const QString link = station.file(QStringLiteral("radio"));
    auto radio = std::make_unique<ProgramRun>(QStringLiteral("radiosim"),
                                              QStringList{QStringLiteral("--family"), family, QStringLiteral("--link"), link} + extra);
    // If no pty is reported, the radio is returned without touching the station's TRX settings.
    if (!radio->waitForOutput(QStringLiteral("pty "), 5000))
        return radio;
    station.write(QStringLiteral("TRX"), QStringLiteral("PORT"), link);
    station.write(QStringLiteral("TRX"), QStringLiteral("TYPE"), type);
    station.write(QStringLiteral("TRX"), QStringLiteral("POLLRATE"), QStringLiteral("1"));
    return radio;
}

} // namespace testing_support
