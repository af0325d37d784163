#pragma once
// The cluster's new spots for the station's tools, as contest loggers
// broadcast them (UDP, XML "spot", the RadioInfo's address and port:
// BROADCAST ENABLED, ADDRESS, PORT). Each "DX de" spot that passes the
// spotter filter goes out once, as it arrives; the switch is looked at
// again once a second, so the setup window's change holds at once.
#include "sidecar/spots/spotfiles.h"

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QString>
#include <QUdpSocket>

namespace tev {

class Profile;

struct SpotInfo {
    QString dxCall, spotter, comment, mode, stationName;
    double kHz = 0;
    QDateTime utc;
};
// The "spot" packet (frequency in kHz with one decimal, action "add").
QByteArray spotXml(const SpotInfo &spot);
// A spot as the packet has it, heard at utc.
SpotInfo spotInfo(const spots::Spot &spot, const QDateTime &utc);

class SpotBroadcast {
public:
    explicit SpotBroadcast(const Profile &profile);
    void spot(const spots::Spot &spot);
    int sent() const { return m_sent; }

private:
    bool wanted();
    const Profile &m_profile;
    QUdpSocket m_socket;
    QElapsedTimer m_lookedAt;
    bool m_enabled = false;
    QHostAddress m_address;
    quint16 m_port = 0;
    QString m_stationName;
    int m_sent = 0;
};

} // namespace tev
