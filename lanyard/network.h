#pragma once
// The shared-folder station network, without windows: every station's box
// folders under Network/, the master's folder seen by all. A slave sends
// what its host drops into its own box to its box at the master and fetches
// what the master delivered there; the master copies each file it finds in
// a station's box into the boxes of the other online stations under the
// incoming extension, keeps the list of online stations from their status
// files, and writes the clock file. Every file written into a box is written
// under a temporary name and renamed, so no reader sees half a file.
#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

namespace tev::lanyard {

inline constexpr int kStations = 12;

// The kinds that travel: outgoing extension, incoming extension, whether the
// sender gets its own copy, whether a slave fetches it checked (a second
// delivery of the same name dropped).
// largest: far above any real file of the kind (a QSO file holds a few
// lines of 250 characters, a spot or a talk line one); a larger one is not
// passed on but set aside as NAME.refused, with one line in the window.
struct Kind {
    const char *out, *in;
    bool toSender, checked;
    qint64 largest;
};
inline constexpr std::array<Kind, 4> kKinds{{
    {"in", "out", false, false, 4 << 20},
    {"pri", "pro", false, false, 1 << 20},
    {"mgi", "mgo", true, true, 1 << 20},
    {"pra", "prs", false, true, 1 << 20},
}};

struct Settings {
    int station = 1;         // NETWORK/STATIONNUMBER, 1 to 12
    int master = 1;          // NETWORK/MASTER: 1 master, 0 slave, else neither
    QString ownNetwork;      // this station's Network/ folder, ending in '/'
    QString masterNetwork;   // the master's Network/ folder as seen from here, ending in '/'
    bool valid() const { return station >= 1 && station <= kStations; }
    QString ownBox() const { return ownNetwork + QString::number(station) + u'/'; }
    QString masterBox(int n) const { return masterNetwork + QString::number(n) + u'/'; }
};

// A file written whole: under a temporary name, then renamed over the target.
bool writeWhole(const QString &path, const QByteArray &bytes);
// The two steps of writeWhole: the bytes whole under a name no reader
// takes (its path; empty when they could not all be written: nothing is
// left behind), then that put in place.
QString writePart(const QString &path, const QByteArray &bytes);
bool putPart(const QString &part, const QString &path);
// A regular file's bytes, opened without following a link; none for a link,
// a FIFO, a device or a file that cannot be read.
std::optional<QByteArray> readRegular(const QString &path);
bool copyWhole(const QString &from, const QString &to);
// The files "*.<extension>" of a folder, oldest name first (as the host numbers them).
QStringList filesWith(const QString &folder, const QString &extension);

// The station's display line from its status file's lines.
QString displayLine(int station, const QStringList &status);

struct Online {
    std::array<bool, kStations> online{};
    std::array<QString, kStations> lines;
    std::array<int, kStations> counters{};
    int count() const;
};

class Network {
public:
    explicit Network(Settings settings);
    const Settings &settings() const { return m_s; }
    bool isMaster() const { return m_s.master == 1; }
    bool isSlave() const { return m_s.master == 0; }
    const Online &online() const { return m_online; }

    // One pass of the main loop (slave or master part by the setting).
    void pass();

    // The slave's steps.
    void sendOutgoing(const Kind &k);        // own box -> master's box for us
    void fetchIncoming(const Kind &k);       // master's box for us -> own box
    void copyStatusToMaster();
    void copyOnlineFromMaster();
    void readOnline();                       // WelcheStationenSindOnline_Slave

    // The master's steps.
    void distribute(const Kind &k);          // VerteilenDerEingehendenDateien_Master
    void readStatusFiles();                  // WelcheStationenSindOnline_Master
    void writeOnlineFile() const;            // WerIstOnlineDateiErzeugen_Master
    void writeClock(const QDateTime &now) const;

    // The master's clock from clock.net (copied from the master into our
    // folder); invalid when there is none. The file carries the date with the
    // time, so a slave never moves by a day at midnight.
    static QDateTime readClock(const QString &clockFile);

    // What went wrong last (a folder not reachable, a file not written), for the window.
    QString lastError() const { return m_error; }

private:
    void fail(const QString &what);
    // A file larger than its kind's bound (a link or other non-file too) is
    // set aside, once, and not passed on; true when it was.
    bool refused(const QString &path, const Kind &k);

    Settings m_s;
    Online m_online;
    std::array<QString, 2> m_lastFetched;   // checked fetch: ".mgo" and ".prs"
    QString m_error;
    // What was told in the log in this pass and the one before: a fault that
    // lasts is told once, not every second.
    QSet<QString> m_toldNow, m_toldBefore;
};

} // namespace tev::lanyard
