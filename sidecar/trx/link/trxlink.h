#pragma once
// TrxLink (the hidden window TRXForm, "TRX Control Tev-Software") —
// Responsibilities: the serial port to the transceiver (MSComm1) and to the
// SAMS tuner (SAMSCom); polling the radio and publishing its frequency, band
// and mode in TEVLOG.INI; the host's and the band maps' frequency, mode, PTT
// and RIT requests; loss detection; the CW-ACTIV pause.
// Collaborations: Station (profile, host state); the radio family's protocol
// (radio.h); SerialLines for RTS/DTR, which a test can replace. It opens no
// window: loss, status and the filter window are signals the windows act on.
#include "common/platform/ports.h"
#include "sidecar/station/trxsettings.h"
#include "sidecar/station/tuner.h"
#include "sidecar/trx/radio.h"

#include <QObject>
#include <QSerialPort>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace tev {

struct Station;

// The modem lines of the transceiver port (a pty has none; tests fake them).
class SerialLines {
public:
    virtual ~SerialLines() = default;
    virtual void setRts(bool on) = 0;
    virtual void setDtr(bool on) = 0;
};

// TEV_TRXCONTROL_FREQUENCY's form: MHz with four decimals ("14.0253").
QString frequencyText(Hertz hz);
// Band for TEV_TRXCONTROL_BAND, or empty outside the bands.
QString trxBand(Hertz hz);
// Sideband by band (TRX_Mode_berechnen): "USB", "LSB" or empty.
QString TRX_Mode_berechnen(QStringView band);
// The radio's 28 and 29 MHz on a 2 m (first) or 70 cm transverter.
Hertz transverterMapped(Hertz hz, int transverter2, int transverter70);
// The SAMS tuner's frame for a frequency from 1 MHz up to 1 GHz, or empty.
QByteArray samsFrame(Hertz hz);
// Read timer period for POLLRATE: 350 ms steps, 350 to 5000 ms.
int pollPeriod(int pollRate);

// The link's periods. Tests turn the timers off and run the ticks
// themselves, so a loss of fifteen polls takes milliseconds, not seconds.
struct LinkTiming {
    int firstReadMs = 1015;     // TRXLesenTimer's first period; then POLLRATE x 350 ms
    int firstSetMs = 53;        // TRXSetzenTimer's first period; then 70 or 703 ms
    int superviseMs = 2045;     // AbbruchTimer
    int reopenWaitMs = 500;     // between closing and reopening a lost port
    bool timers = true;         // false: nothing ticks unless called
};

class TrxLink final : public QObject, public Tuner {
    Q_OBJECT
public:
    explicit TrxLink(Station &station, LinkTiming timing = {});
    // Tuner: what the windows ask.
    void tune(const QString &frequency, int vfo) override { TRX_Requests_Execute(frequency, vfo); }
    void pttAsWritten() override { TRX_PTT_Setzen(); }
    void clearRit() override { TRX_RIT_ruecksetzen(); }
    ~TrxLink() override;

    void TRX_Initialisierung();
    void TRX_Requests_Execute(const QString &frequency, int vfo);
    void TRX_PTT_Setzen();
    void TRX_RIT_ruecksetzen();
    // The closing writes of TRXForm.
    void close();

    void setLines(SerialLines *lines) { m_lines = lines; }
    bool linkOk() const { return m_linkOk; }
    bool portOpen() const { return m_port.isOpen(); }
    int pollsWithoutAnswer() const { return m_pollWithoutAnswer; }
    const TrxSettings &settings() const { return m_settings; }

    // Send to the transceiver port (the filter window's commands).
    void send(const QByteArray &bytes);
    // What arrived from the radio since the last poll: read and published.
    void received(const QByteArray &text);

    // The three timers' work: read and poll; PTT and the requests; the
    // supervision (settings, loss, a port that went away).
    void readTick();
    void setTick();
    void superviseTick();

    // The radio's frequency as last published, if any.
    std::optional<Hertz> frequency() const { return m_lastFrequency; }
    // RTS or DTR keys the transmitter.
    bool pttByLine() const { return m_settings.rts == u"PTT" || m_settings.dtr == u"PTT"; }

Q_SIGNALS:
    // The radio's frequency or mode changed: told once a change, when both
    // have been read since it (TEV_TRXCONTROL_FREQUENCY and _MODE hold them).
    void statePublished();
    // The radio stopped answering (TEV_TRXCONTROL is "0" now), and answers again.
    void lost();
    void restored();
    // A request taken from TEV_TRXCONTROL_SETFREQUENCY (kind 0) or _SETMODE
    // (kind 1) for the radio, whoever wrote it (the rigctld server answers its clients by it).
    void requestTaken(int kind, const QString &text);
    // A moment's work in progress ("TRX Initialisation"); empty when done.
    void statusChanged(const QString &text);
    // Whether the filter window belongs with this radio, after a start.
    void filterWindowWanted(bool wanted);
    // The closing writes are done.
    void closed();

private:
    bool openPort(bool quiet);
    void TRX_Frequenz_Ausgeben(const trx::Reading &reading);
    void TRX_Mode_Ausgeben(const QString &mode);
    void TRX_Band_Ausgeben(Hertz hz);
    void SAMS_Frequenz_setzen(Hertz hz);
    void publishReading(const trx::Reading &reading);
    void stateChanged();
    void runSteps(const trx::Steps &steps);
    bool cwActive() const;
    void showLostDialog();
    void closeLostDialog();

    Station &m_station;
    const LinkTiming m_timing;
    TrxSettings m_settings;
    std::unique_ptr<trx::RadioProtocol> m_radio;
    QString m_group;
    QSerialPort m_port;    // MSComm1
    QSerialPort m_sams;    // SAMSCom
    QTimer m_readTimer;    // TRXLesenTimer
    QTimer m_setTimer;     // TRXSetzenTimer
    QTimer m_superviseTimer;   // AbbruchTimer
    SerialLines *m_lines = nullptr;
    std::unique_ptr<SerialLines> m_portLines;

    bool m_linkOk = false;          // TRX_Link_OK
    int m_pollWithoutAnswer = 0;    // Poll_Without_Answer
    int m_modeHoldCount = 100;      // Mode_Hold_Count
    std::optional<Hertz> m_lastFrequency;   // Last_Frequency; none after a reading that was no frequency
    QString m_lastMode;             // as last published
    int m_readingsSinceChange = 0;  // readings since a change not yet told; 0: none waiting
    int m_lastPtt = 0;              // Last_PTT
    bool m_lostDialogShown = false; // Lost_Dialog_Shown
    bool m_portWanted = false;      // the port should be open (configured and once opened)
};

inline constexpr int kModeHoldTicks = 2;   // Mode_Hold_Ticks

} // namespace tev
