#pragma once
// PtcModem — the SCS PTC-II on a serial port (tevdigi.ini MODEM): the start
// and closing command lists, the poll that splits text from status bytes,
// changeover and the mode switches, the shift, and commands typed in the
// modem terminal. The bytes are ptc.h's.
#include "sidecar/digital/link/digimodem.h"
#include "sidecar/digital/ptc.h"

#include <QElapsedTimer>
#include <QSerialPort>

namespace tev {

class Profile;

class PtcModem final : public DigiModem {
    Q_OBJECT
public:
    explicit PtcModem(const Profile &profile, QObject *parent = nullptr);
    ~PtcModem() override;

    bool open() override;   // SCSPTC_Initialisieren
    void close() override;  // SCSPTC_DEInitialisieren, then the port closed
    bool isOpen() const override { return m_port.isOpen(); }
    void poll() override;   // PTC_Input_Poll
    bool transmitting() const override { return m_transmitting; }
    void transmitOn() override;   // SCSPTC_Manuel_Senden_umschalten
    // SCSPTC_Empfangen_umschalten: always written to the controller (Esc
    // must work whatever state we believe it is in).
    void receive() override;
    void sendTyped(QChar c) override;
    void sendMacro(const QString &text) override;
    QString modeText() const override { return m_mode; }

    void SCSPTC_Befehl(const QString &kind, const QString &text);
    void rtty();                   // SCSPTC_aufRTTYschalten
    void bpsk();                   // SCSPTC_aufBPSKschalten
    bool toggleShift();            // true: now reversed ("Shift Rev")
    void escapeOnly();             // the modem terminal's Esc

private:
    void write(const QByteArray &bytes);
    void setPtt(bool on);
    void switchMode(const QByteArray &commands, const QString &mode);

    const Profile &m_profile;
    QSerialPort m_port;
    bool m_transmitting = false;
    // We switched the controller to transmit and it has not reported receive
    // since: only then is a transmit status believed (line noise can look
    // like a status byte, and the transmitter must never stick on).
    bool m_transmitAsked = false;
    // While transmitting the controller's status is asked for now and then;
    // a controller that stays silent is taken to be in receive (a PTT that
    // sticks keys the radio for nothing).
    QElapsedTimer m_sinceStatus, m_sinceAsk;
    digital::ptc::Receiver m_receiver;
    bool m_reversed = false;
    QString m_mode = QStringLiteral("RTTY");
};

} // namespace tev
