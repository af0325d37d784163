/*
 * Turns each spot the processor passes on into one UDP datagram of XML. spotInfo copies the spot's
 * fields, SpotBroadcast adds the host name, and spotXml lays out the text. wanted() gates every
 * send on the profile, which it reads again at most once a second.
 */
#include "sidecar/cluster/link/spotbroadcast.h"

#include "common/keys/network.h"
#include "common/profile.h"
#include "common/utilities.h"
#include "sidecar/cluster/spotprocessing.h"
#include "sidecar/spots/spotfiles.h"

#include <QHostInfo>

namespace tev {

QByteArray spotXml(const SpotInfo &s)
{
    // Every line ends in CRLF, and the frequency carries exactly one decimal: 7000 kHz is written
    // 7000.0.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<spot>\r\n"
           "\t<app>TevLog</app>\r\n"
           "\t<StationName>" + xmlText(s.stationName) + "</StationName>\r\n"
           "\t<dxcall>" + xmlText(s.dxCall) + "</dxcall>\r\n"
           "\t<frequency>" + QByteArray::number(s.kHz, 'f', 1) + "</frequency>\r\n"
           "\t<spottercall>" + xmlText(s.spotter) + "</spottercall>\r\n"
           "\t<comment>" + xmlText(s.comment) + "</comment>\r\n"
           "\t<action>add</action>\r\n"
           "\t<mode>" + xmlText(s.mode) + "</mode>\r\n"
           "\t<status></status>\r\n"
           "\t<timestamp>" + s.utc.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1() + "</timestamp>\r\n"
           "</spot>\r\n";
}

SpotInfo spotInfo(const spots::Spot &spot, const QDateTime &utc)
{
    SpotInfo s;
    s.dxCall = spot.dxCall.toUpper();
    s.spotter = spot.spotter;
    s.comment = spot.comment;
    s.kHz = spot.kHz();
    // The mode comes from the band-mode filter at that frequency, not from the spot; stationName
    // is left for the caller to fill.
    s.mode = cluster::filterBandMode(s.kHz).mode;
    s.utc = utc;
    return s;
}

SpotBroadcast::SpotBroadcast(const Profile &profile) : m_profile(profile), m_stationName(QHostInfo::localHostName()) {}

bool SpotBroadcast::wanted()
{
    // The profile is read again when it was never read or the last read is over 1000 ms old. An
    // unparseable address or a port outside 1 to 65535 leaves sending off.
    if (!m_lookedAt.isValid() || m_lookedAt.hasExpired(1000)) {
        m_lookedAt.start();
        m_enabled = m_profile.read(keys::broadcast::ENABLED) == 1;
        m_address = QHostAddress(m_profile.read(keys::broadcast::ADDRESS).trimmed());
        const int port = m_profile.read(keys::broadcast::PORT);
        m_port = port > 0 && port <= 65535 ? quint16(port) : 0;
    }
    return m_enabled && !m_address.isNull() && m_port;
}

void SpotBroadcast::spot(const spots::Spot &spot)
{
    if (!wanted())
        return;
    SpotInfo s = spotInfo(spot, QDateTime::currentDateTimeUtc());
    // A spot without a call is neither sent nor counted.
    if (s.dxCall.isEmpty())
        return;
    s.stationName = m_stationName;
    m_socket.writeDatagram(spotXml(s), m_address, m_port);
    ++m_sent;
}

} // namespace tev
