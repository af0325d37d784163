#pragma once
// FldigiModem — fldigi, the sound-card modem program, over its XML-RPC
// interface on this machine (tevdigi.ini FLDIGI/HOST, FLDIGI/PORT): the
// received text by polling its receive buffer, the transmit state, text
// queued with a return to receive at its end, abort, and the mode and
// carrier. Every call is asynchronous on the event loop, one at a time in
// order; a call that gets no answer in time marks fldigi as gone.
#include "sidecar/digital/link/digimodem.h"

#include <QNetworkAccessManager>
#include <QUrl>
#include <QVariant>

#include <deque>
#include <functional>

namespace tev {

class Profile;

class FldigiModem final : public DigiModem {
    Q_OBJECT
public:
    explicit FldigiModem(const Profile &profile, QObject *parent = nullptr);
    ~FldigiModem() override;

    // The address checked, fldigi asked for its name, mode and carrier set;
    // set again whenever fldigi answers after it was gone (a restarted
    // fldigi starts in its own mode).
    bool open() override;
    void close() override;
    bool isOpen() const override { return m_open; }
    bool alive() const { return m_alive; }
    void poll() override;   // the transmit state and new received text
    bool transmitting() const override { return m_transmitting || macroPending(); }
    void transmitOn() override;
    void receive() override;
    void sendTyped(QChar c) override;
    void sendMacro(const QString &text) override;
    QString modeText() const override { return m_mode; }

    // Text from outside must not carry fldigi's own control sequences.
    static QString plainTx(QString text);

Q_SIGNALS:
    void aliveChanged(bool alive);

private:
    using Answer = std::function<void(const QVariant &)>;
    void call(const QString &method, const QVariantList &params = {}, Answer answer = {});
    void next();
    void setAlive(bool alive);
    void setTransmitting(bool on);
    void setUp();     // fldigi's mode and carrier from the terminal's settings
    void askMode();   // the mode fldigi runs, for the terminal to show

    const Profile &m_profile;
    QNetworkAccessManager m_net;
    QUrl m_url;
    struct Call {
        QString method;
        QVariantList params;
        Answer answer;
    };
    std::deque<Call> m_queue;
    bool m_busy = false, m_open = false, m_alive = false;
    bool m_transmitting = false, m_polling = false;
    bool m_setUpLost = false;   // fldigi went away: its mode and carrier are set again when it answers
    int m_polls = 0;            // every so many polls fldigi's mode is asked, for the terminal to show
    qint64 m_rxPosition = -1;   // how much of fldigi's receive buffer we have shown
    QString m_mode = QStringLiteral("RTTY");
};

} // namespace tev
