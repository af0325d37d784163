/*
 * Runs the cluster window's work without its widgets. Lines from the node and the TNC arrive by
 * signal in takeLine, which passes each to the SpotProcessor and then to the network's master; the
 * processor's callbacks, set in the constructor, play the tone, broadcast new spots and emit
 * listed(). The three timers that start() launches read the master's spots, send the host's
 * DXSPOTSEND command and copy changed band files for the second radio. openNetwork() must run
 * before start(), since a dead network keeps its timer from starting.
 */
#include "sidecar/cluster/link/clusterhub.h"

#include "common/errors.h"
#include "common/folders.h"
#include "common/keys/network.h"
#include "common/keys/prtnc.h"
#include "common/language.h"
#include "common/logging.h"
#include "common/profile.h"
#include "common/utilities.h"
#include "sidecar/spots/spotfiles.h"
#include "sidecar/station/station.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace tev::cluster {

ClusterHub::ClusterHub(Station &station, QObject *parent)
    : QObject(parent), m_station(station), m_processor(station),
      m_telnet(station.profile, [&station] { return station.settings.callsign; }), m_tnc(station.profile),
      m_networkFolder(station.folders, station.profile), m_spotBroadcast(station.profile)
{
    // The spot tone: a WAV file of the Wav folder, played without waiting by
    // the sound system's player when there is one; NONE, a missing file or a
    // name that leaves the folder is silence.
    m_processor.playTone = [this](const QString &file) {
        if (file.isEmpty() || file == u"NONE" || !isBareFileName(file))
            return;
        const QString path = resolvePath(m_station.folders.WavPath + file);
        const QString player = QStandardPaths::findExecutable(QStringLiteral("aplay"));
        if (QFile::exists(path) && !player.isEmpty())
            QProcess::startDetached(player, {QStringLiteral("-q"), path});
    };
    m_processor.spotArrived = [this](const spots::Spot &spot) { m_spotBroadcast.spot(spot); };
    m_processor.listAppend = [this](int source, const QString &line) { Q_EMIT listed(source, line); };

    m_so2rCopy.setInterval(1980);
    m_networkRead.setInterval(1503);
    m_spotSend.setInterval(1014);
    connect(&m_so2rCopy, &QTimer::timeout, this, &ClusterHub::copySo2rFiles);
    connect(&m_networkRead, &QTimer::timeout, this, &ClusterHub::NetzwerkSpotAufnehmen_Timer);
    connect(&m_spotSend, &QTimer::timeout, this, &ClusterHub::DXSpotSendenTimer_Timer);
    connect(&m_telnet, &TelnetLink::lineReceived, this,
            [this](const QString &line) { takeLine(line, Telnet, u"Telnet_Input_Process"); });
    connect(&m_tnc, &TncLink::lineReceived, this, [this](const QString &line) { takeLine(line, Tnc, u"TNC_Input_Process"); });
}

ClusterHub::~ClusterHub() = default;

QString ClusterHub::text(int number) const
{
    return Language_Text(m_station.profile, u"TEXT", QString::number(number), QStringLiteral("No Text %1").arg(number));
}

bool ClusterHub::openNetwork()
{
    const Profile &p = m_station.profile;
    // The network counts as on only with ENABLED at 1 and SO2R_ENABLED at 0; ENABLED 1 with
    // SO2R_ENABLED 1 shows only text 325.
    const bool enabled = p.read(keys::network::ENABLED) == 1 && p.read(keys::network::SO2R_ENABLED) == 0;
    if (enabled && m_networkFolder.exists()) {
        echo(text(326), Network);
        echo(text(327), Network);
        // Spots the master left while this station was away are deleted unread, with no wait
        // between files.
        m_networkFolder.discardFiles(QStringLiteral("*.pro"), 0);
        return true;
    }
    if (enabled)
        echo(text(324), Network);
    echo(text(325), Network);
    // Dead stays dead for the object's life: start() skips the network timer and networkOn()
    // answers false.
    m_networkDead = true;
    return false;
}

void ClusterHub::start()
{
    m_so2rCopy.start();
    if (!m_networkDead)
        m_networkRead.start();
    m_spotSend.start();
}

bool ClusterHub::networkOn() const
{
    // ENABLED is read at every call, so switching it off in the profile stops network traffic at
    // the next tick.
    return !m_networkDead && m_station.profile.read(keys::network::ENABLED) == 1;
}

void ClusterHub::takeLine(const QString &line, int source, QStringView procedure)
{
    guarded(ErrorStyle::OneLine, procedure, Where::form(QStringLiteral("PR_Form")), [&] {
        m_processor.PR_Line_Process(line, -1, source);
        PR_Spot_an_Netzwerk_Master_senden(line);
    });
}

bool ClusterHub::sendTelnet(const QString &t)
{
    // With the link idle nothing is shown. Otherwise the line is always echoed; without a
    // connection, notice 322 follows instead of sending.
    if (m_telnet.idle())
        return false;
    echo(t, Telnet);
    if (m_telnet.connected())
        m_telnet.sendLine(t);
    else
        echo(text(322), Telnet);
    // QUIT, in any case, has already gone to the node; the link is then aborted and true returned.
    if (t.toUpper() != u"QUIT")
        return false;
    m_telnet.abort();
    return true;
}

void ClusterHub::sendTnc(const QString &t)
{
    if (!m_tnc.isOpen())
        return;
    m_tnc.sendText(t);
    echo(t, Tnc);
}

void ClusterHub::tncCommand(const QString &t)
{
    if (!m_tnc.isOpen())
        return;
    m_tnc.sendCommand(t);
    echo(t, Tnc);
}

void ClusterHub::sendNetworkText(const QString &t)
{
    if (networkOn() && m_networkSwitch && m_networkFolder.sendText(t))
        echo(t, Network);
}

void ClusterHub::PR_Spot_an_Netzwerk_Master_senden(const QString &line)
{
    if (!m_networkSwitch || !networkOn())
        return;
    m_networkFolder.sendSpot(line);
}

void ClusterHub::NetzwerkSpotAufnehmen_Timer()
{
    // The timer is stopped because takeFiles runs the event loop between files, and no tick may
    // start inside another. It restarts only when guarded reports success.
    m_networkRead.stop();
    const bool ok = guarded(ErrorStyle::OneLine, u"NetzwerkSpotAufnehmen_Timer", Where::form(QStringLiteral("PR_Form")), [&] {
        if (networkOn() && !m_networkSwitch) {   // the switch is off: discard them unread
            m_networkFolder.discardFiles(QStringLiteral("*.pro"), 100);
            return;
        }
        if (!networkOn() || !m_networkSwitch)
            return;
        // Each *.pro file's first line is processed as a network spot, 20 ms apart; unlike
        // takeLine, these lines are not handed to the master again.
        m_networkFolder.takeFiles(QStringLiteral("*.pro"), 20,
                                  [this](const QString &line) { m_processor.PR_Line_Process(line, -1, Network); });
    });
    if (ok)
        m_networkRead.start();
}

void ClusterHub::DXSpotSendenTimer_Timer()
{
    guarded(ErrorStyle::OneLine, u"DXSpotSendenTimer_Timer", Where::form(QStringLiteral("PR_Form")), [&] {
        const Profile &p = m_station.profile;
        // The host's command comes first; a *.prs command from the master never reaches the
        // profile key, so it is not announced back.
        QString command = p.read(keys::prtnc::DXSPOTSEND);
        const bool net = networkOn() && m_networkSwitch;
        if (command.isEmpty() && net) {
            m_networkFolder.takeFiles(QStringLiteral("*.prs"), 30, [&command](const QString &line) { command = line; });
        }
        if (command.isEmpty())
            return;
        if (m_tnc.isOpen()) {
            m_tnc.sendText(command);
            echo(command, Tnc);
            // Each source that sends the command clears the key; while no source takes it, the key
            // keeps it and every tick tries again.
            p.write(keys::prtnc::DXSPOTSEND, u"");
        }
        if (!m_telnet.idle()) {
            echo(command, Telnet);
            if (m_telnet.connected())
                m_telnet.sendLine(command);
            else
                echo(text(322), Telnet);
            p.write(keys::prtnc::DXSPOTSEND, u"");
        }
        // The master is sent the command only when neither the TNC nor the node took it, since
        // either one has cleared the key.
        if (!p.read(keys::prtnc::DXSPOTSEND).isEmpty() && net) {
            if (m_networkFolder.sendAnnouncement(command))
                echo(command, Network);
            p.write(keys::prtnc::DXSPOTSEND, u"");
        }
    });
}

void ClusterHub::copySo2rFiles()
{
    const Profile &p = m_station.profile;
    if (p.read(keys::network::SO2R_ENABLED) == 0 || p.read(keys::network::SO2R) == 1)
        return;
    for (const char *band : spots::kBands) {
        // The spots stored so far go with it: band files reach the disk only once a second.
        p.flushFile(spots::bandFile(QString::fromLatin1(band)));
        const QString from = m_station.folders.resolve(spots::bandFile(QString::fromLatin1(band)));
        // A band file is copied only when its modification time differs from the one recorded for
        // it; a negative time skips it.
        const qint64 time = fileModificationTime(from);
        if (time < 0 || m_so2rTimes[QLatin1String(band)] == time)
            continue;
        m_so2rTimes[QLatin1String(band)] = time;
        const QString to = m_station.folders.SO2RPath + QStringLiteral("Temp/") + QFileInfo(from).fileName();
        // The old copy is removed first because QFile::copy does not overwrite an existing file.
        QFile::remove(to);
        if (!QFile::copy(from, to)) {
            qCWarning(lcCluster) << "band file" << from << "not copied to the second radio's" << to;
            return;   // errors end the tick
        }
    }
}

} // namespace tev::cluster
