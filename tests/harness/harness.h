#pragma once
// The test harness every test program shares:
// - main() runs GoogleTest inside a Qt event loop (offscreen, headless boxes)
//   on a private D-Bus daemon of its own, so tests never meet a desktop's
//   windows or each other's;
// - TempStation: a temporary station folder, optionally laid out from demo/;
// - ProgramRun: one of our programs as a real process, with waiting (under a
//   deadline, the event loop running) for a profile key to reach a value,
//   for the process to end, and the boxes it printed.
#include "common/folders.h"
#include "common/profile.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace tev {
class ProgramFolders;
class Profile;
} // namespace tev

namespace testing_support {

// A built program of ours ("sidecar", "hostsim", ...); an absolute path stays as it is.
QString programPath(const QString &name);

// Runs the event loop until condition holds or timeoutMs passed.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs);

// A loopback port that nobody listens on at the moment of asking.
quint16 freeLoopbackPort();

// A few lines of country files, as the host writes them into Temp.
void writeSmallCountryFiles(const QString &tempPath);

// A file's bytes (empty when it cannot be read), and a file written whole.
QByteArray fileBytes(const QString &path);
bool putBytes(const QString &path, const QByteArray &bytes);

// A small tmpfs of its own mounted on folder, for a full disk on demand;
// unmounted with the object. why() says what failed where mounting is not
// allowed (the test then skips).
class SmallDisk {
public:
    SmallDisk(const QString &folder, const char *size);
    ~SmallDisk();
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;
    bool mounted() const { return m_mounted; }
    const QString &why() const { return m_why; }
    // Fills it until a write fails; the filler's path (remove it to make room).
    QString fill() const;

private:
    QByteArray m_at;
    bool m_mounted = false;
    QString m_why;
};

// A "DX de" line as a cluster node sends it, made here on its own (not by
// the code under test): "DX de <spotter>:" in 15 columns, the frequency
// right-aligned to column 24, the call in columns 27-38, the comment in
// 40-70, the time "HHMMZ" in 71-75.
QString dxDeLine(const char *spotter, double kHz, const char *call, const char *comment, int hour, int minute);

class TempStation {
public:
    explicit TempStation(bool fromDemo = true);
    ~TempStation();
    QString path() const;   // ends in '/'
    QString file(const QString &name) const { return path() + name; }
    const tev::Profile &profile() const { return *m_profile; }
    const tev::ProgramFolders &folders() const { return *m_folders; }
    // TEVLOG.INI read and write, as the host does.
    QString read(const QString &section, const QString &key) const;
    void write(const QString &section, const QString &key, const QString &value) const;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<tev::ProgramFolders> m_folders;
    std::unique_ptr<tev::Profile> m_profile;
};

class ProgramRun {
public:
    ProgramRun(const QString &program, const QStringList &arguments);
    ~ProgramRun();   // kills the process if it still runs

    bool waitForKey(const QString &iniFile, const QString &section, const QString &key, const QString &value,
                    int timeoutMs);
    bool waitForExit(int timeoutMs);
    bool running() const { return m_process.state() != QProcess::NotRunning; }
    int exitCode() const { return m_process.exitCode(); }
    qint64 pid() const { return m_process.processId(); }
    QStringList boxes() const;   // headless boxes the program recorded
    QString output();            // what it wrote to standard output so far
    bool waitForOutput(const QString &text, int timeoutMs);
    void send(const QByteArray &line) { m_process.write(line); }   // to its standard input

private:
    QProcess m_process;
    QTemporaryDir m_boxDir;
    QString m_output;
};

// clustersim listening on a loopback port (extra goes to it); port is set once it listens.
std::unique_ptr<ProgramRun> startClusterNode(QString &port, const QStringList &extra = {});

// A simulated radio of family on a pseudo-terminal, ready, and named as the
// station's transceiver (TRX/PORT, TYPE, POLLRATE 1); extra goes to radiosim.
std::unique_ptr<ProgramRun> startSimulatedRadio(TempStation &station, const QString &family, const QString &type,
                                                const QStringList &extra = {});

} // namespace testing_support
