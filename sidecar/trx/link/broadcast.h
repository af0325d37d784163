#pragma once
// The station's state for the tools on the network, as contest loggers
// broadcast it (UDP, XML, port 12060 by default): a RadioInfo packet at each
// change of the link's frequency or mode. BROADCAST (ENABLED, ADDRESS
// default 127.0.0.1, PORT default 12060); off unless ENABLED is 1. The
// cluster's spots go the same way (sidecar/cluster/link/spotbroadcast.h).
#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>

class QUdpSocket;

namespace tev {

struct Station;
class TrxLink;

struct RadioInfo {
    qint64 hz = 0;
    QString mode;
    QString opCall, stationName;
    int radioNr = 1;
    bool running = false, transmitting = false;
};

// The RadioInfo packet (frequencies in tens of hertz, as the format has them).
QByteArray radioInfoXml(const RadioInfo &info);

class RadioBroadcast final : public QObject {
    Q_OBJECT
public:
    RadioBroadcast(Station &station, TrxLink &link);
    ~RadioBroadcast() override;
    void send(const RadioInfo &info);
    int sent() const { return m_sent; }

private:
    void changed();
    Station &m_station;
    TrxLink &m_link;
    QUdpSocket *m_socket;
    QHostAddress m_address;
    quint16 m_port = 12060;
    int m_sent = 0;
};

// The link's broadcaster (its child "broadcast") as BROADCAST says now:
// there when ENABLED is 1, with its ADDRESS and PORT.
void updateRadioBroadcast(Station &station, TrxLink &link);

} // namespace tev
