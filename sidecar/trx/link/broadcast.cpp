/*
 * Turns the link's state into a UDP packet of XML. radioInfoXml renders one RadioInfo as text. A
 * RadioBroadcast child of the TrxLink rebuilds that info from the profile and the link at each
 * statePublished, and sends it. The broadcaster reads ADDRESS and PORT only in its constructor. A
 * settings change therefore reaches the packets only when updateRadioBroadcast replaces the child.
 */
#include "sidecar/trx/link/broadcast.h"

#include "common/keys/general.h"
#include "common/keys/network.h"
#include "common/keys/trx.h"
#include "common/profile.h"
#include "common/utilities.h"
#include "sidecar/station/startsettings.h"
#include "sidecar/station/station.h"
#include "sidecar/trx/link/trxlink.h"

#include <QHostInfo>
#include <QUdpSocket>

namespace tev {

namespace {

const char *yesNo(bool b) { return b ? "True" : "False"; }

} // namespace

QByteArray radioInfoXml(const RadioInfo &i)
{
    // Integer division by ten: 14,025,000 Hz and 14,025,007 Hz both give 1402500. Freq and TXFreq
    // always carry this same value.
    const QByteArray tens = QByteArray::number(i.hz / 10);
    // The one radio number fills RadioNr, FocusRadioNr and ActiveRadioNr. Focus, antenna, rotors,
    // stereo and split are fixed.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<RadioInfo>\r\n"
           "\t<app>TevLog</app>\r\n"
           "\t<StationName>" + xmlText(i.stationName) + "</StationName>\r\n"
           "\t<RadioNr>" + QByteArray::number(i.radioNr) + "</RadioNr>\r\n"
           "\t<Freq>" + tens + "</Freq>\r\n"
           "\t<TXFreq>" + tens + "</TXFreq>\r\n"
           "\t<Mode>" + xmlText(i.mode) + "</Mode>\r\n"
           "\t<OpCall>" + xmlText(i.opCall) + "</OpCall>\r\n"
           "\t<IsRunning>" + yesNo(i.running) + "</IsRunning>\r\n"
           "\t<FocusEntry>0</FocusEntry>\r\n"
           "\t<Antenna>0</Antenna>\r\n"
           "\t<Rotors></Rotors>\r\n"
           "\t<FocusRadioNr>" + QByteArray::number(i.radioNr) + "</FocusRadioNr>\r\n"
           "\t<IsStereo>False</IsStereo>\r\n"
           "\t<IsSplit>False</IsSplit>\r\n"
           "\t<ActiveRadioNr>" + QByteArray::number(i.radioNr) + "</ActiveRadioNr>\r\n"
           "\t<IsTransmitting>" + yesNo(i.transmitting) + "</IsTransmitting>\r\n"
           "</RadioInfo>\r\n";
}

RadioBroadcast::RadioBroadcast(Station &station, TrxLink &link)
    : QObject(&link), m_station(station), m_link(link), m_socket(new QUdpSocket(this))
{
    // updateRadioBroadcast finds and deletes the broadcaster by this name, among the link's direct
    // children.
    setObjectName(QStringLiteral("broadcast"));
    const Profile &p = station.profile;
    // An address that does not parse leaves m_address null, and send then drops every packet.
    m_address = QHostAddress(p.read(keys::broadcast::ADDRESS).trimmed());
    const int port = p.read(keys::broadcast::PORT);
    // A port outside 1-65535 keeps the default 12060.
    if (port > 0 && port <= 65535)
        m_port = quint16(port);
    connect(&link, &TrxLink::statePublished, this, &RadioBroadcast::changed);
}

RadioBroadcast::~RadioBroadcast() = default;

void RadioBroadcast::changed()
{
    const Profile &p = m_station.profile;
    RadioInfo info;
    // While the link has no reading, the packet carries 0 Hz.
    info.hz = m_link.frequency().value_or(0);
    info.mode = p.read(keys::trx::TEV_TRXCONTROL_MODE);
    info.opCall = startCallsign(p.read(keys::general::CALLACTIVE), p.read(keys::general::CALL), p.read(keys::general::CALL2ACTIVE),
                                p.read(keys::general::CALL2));
    info.stationName = QHostInfo::localHostName();
    // The radio number is 2 in SO2R mode, otherwise 1.
    info.radioNr = m_station.SO2R_Mode ? 2 : 1;
    info.transmitting = p.read(keys::trx::TEV_TRXCONTROL_PTT) == 1;
    send(info);
}

void RadioBroadcast::send(const RadioInfo &info)
{
    if (m_address.isNull())
        return;
    m_socket->writeDatagram(radioInfoXml(info), m_address, m_port);
    // Counts each datagram handed to the socket, whatever writeDatagram returned.
    ++m_sent;
}

void updateRadioBroadcast(Station &station, TrxLink &link)
{
    // Made again each time: the address or the port may have changed.
    delete link.findChild<RadioBroadcast *>(QStringLiteral("broadcast"), Qt::FindDirectChildrenOnly);
    // The old broadcaster is deleted whatever ENABLED says. Setting ENABLED to anything but 1
    // therefore removes it, and 1 builds a fresh one with the current ADDRESS and PORT.
    if (station.profile.read(keys::broadcast::ENABLED) == 1)
        new RadioBroadcast(station, link);
}

} // namespace tev
