#pragma once
// DigiModem — the digital terminal's modem, whichever it is (the PTC-II on
// a serial port now; MMTTY, MMVARI and fldigi behind the same face): open
// and close, the terminal's poll, transmit and receive, text typed while
// transmitting and a macro's text; received text and the transmit state
// come back as signals.
#include <QObject>
#include <QString>
#include <QTimer>

namespace tev {

class DigiModem : public QObject {
    Q_OBJECT
public:
    explicit DigiModem(QObject *parent = nullptr);
    ~DigiModem() override = default;

    // Initialises the modem; false when it cannot be used (it has said why).
    virtual bool open() = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // The terminal's window-position tick.
    virtual void poll() {}
    virtual bool transmitting() const = 0;
    virtual void transmitOn() = 0;     // Page Up, the TX button
    virtual void receive() = 0;        // Esc, Page Down, the RX button, the host's ESC
    virtual void sendTyped(QChar c) = 0;
    // A macro: transmit, the text, back to receive once it has gone out.
    virtual void sendMacro(const QString &text) = 0;
    virtual QString modeText() const = 0;   // "RTTY", "BPSK"

Q_SIGNALS:
    // Received text for AddChar; block: one piece from a long read (the word mark starts again).
    void received(const QString &text, bool block);
    // ExternesModem_PTT: the terminal's transmit state, its style and the transceiver's PTT.
    void pttChanged(bool on);

protected:
    // A macro handed to a modem that reports its transmit state later counts
    // as transmitting until the modem reports the end of a transmission (or
    // is told to receive), so that Auto CQ never sends a second call in the
    // moment before the report arrives; a modem that never reports is
    // believed again after ten seconds.
    void macroHandedOver();
    void macroDropped();
    bool macroPending() const { return m_macroPending; }
    // The modem's own report of its transmit state: pttChanged, and the end of a pending macro.
    void reportPtt(bool on);

private:
    bool m_macroPending = false;
    QTimer m_pendingGuard;
};

} // namespace tev
