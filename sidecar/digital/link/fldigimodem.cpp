#include "sidecar/digital/link/fldigimodem.h"

#include "common/keys/tevdigi.h"
#include "common/messagebox.h"
#include "common/profile.h"
#include "sidecar/digital/xmlrpc.h"

#include <QHostAddress>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>

namespace tev {

namespace xmlrpc = digital::xmlrpc;

namespace {

const QString kIni = QStringLiteral("tevdigi.ini");
constexpr int kAnswerMs = 3000;
constexpr qint64 kMaxRxPiece = 16384;   // received bytes asked for at once
} // namespace

FldigiModem::FldigiModem(const Profile &profile, QObject *parent) : DigiModem(parent), m_profile(profile)
{
    m_net.setAutoDeleteReplies(true);
    m_net.setTransferTimeout(kAnswerMs);
}

FldigiModem::~FldigiModem() = default;

QString FldigiModem::plainTx(QString text)
{
    text.remove(u'^');
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));   // fldigi ends a line with LF
    return text;
}

bool FldigiModem::open()
{
    const QString host = m_profile.read(keys::tevdigi::FLDIGI_HOST).trimmed();
    const int port = m_profile.read(keys::tevdigi::FLDIGI_PORT);
    const QHostAddress address(host == u"localhost" ? QStringLiteral("127.0.0.1") : host);
    // fldigi's interface keys the transmitter and has no login: only on this machine.
    if (!address.isLoopback() || port <= 0 || port > 65535) {
        Message_Box(QStringLiteral("fldigi must run on this computer: FLDIGI/HOST \"") + host
                    + QStringLiteral("\" is not a loopback address (127.0.0.1), or FLDIGI/PORT is not a port."));
        return false;
    }
    m_url.setScheme(QStringLiteral("http"));
    m_url.setHost(address.toString());
    m_url.setPort(port);
    m_url.setPath(QStringLiteral("/RPC2"));
    m_open = true;
    setUp();
    return true;
}

void FldigiModem::setUp()
{
    m_rxPosition = -1;
    call(QStringLiteral("fldigi.name_version"), {}, [](const QVariant &) {});
    const QString mode = m_profile.read(keys::tevdigi::DIGI_MODE).toUpper();
    const int mark = m_profile.read(keys::tevdigi::MARKFREQ).toInt();
    const int shift = m_profile.read(keys::tevdigi::SHIFT).toInt();
    if (mode.contains(u"RTTY")) {
        call(QStringLiteral("modem.set_by_name"), {QStringLiteral("RTTY")});
        call(QStringLiteral("modem.set_carrier"), {mark + shift / 2});   // fldigi's carrier is the tones' centre
    } else if (mode.contains(u"PSK")) {
        call(QStringLiteral("modem.set_by_name"), {QStringLiteral("BPSK31")});
        call(QStringLiteral("modem.set_carrier"), {mark});
    }
    askMode();
}

void FldigiModem::askMode()
{
    call(QStringLiteral("modem.get_name"), {}, [this](const QVariant &v) {
        const QString name = v.toString().toUpper();
        m_mode = name.contains(u"PSK") ? QStringLiteral("BPSK") : QStringLiteral("RTTY");
    });
}

void FldigiModem::close()
{
    if (m_open && m_transmitting)
        receive();
    m_open = false;
}

void FldigiModem::call(const QString &method, const QVariantList &params, Answer answer)
{
    if (!m_open)
        return;
    m_queue.push_back({method, params, std::move(answer)});
    if (!m_busy)
        next();
}

void FldigiModem::next()
{
    if (m_queue.empty() || !m_open) {
        m_busy = false;
        return;
    }
    m_busy = true;
    Call c = std::move(m_queue.front());
    m_queue.pop_front();
    QNetworkRequest request(m_url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/xml"));
    QNetworkReply *reply = m_net.post(request, xmlrpc::methodCall(c.method, c.params));
    // Whatever answers on fldigi's port may send without end: never held beyond an answer's limit.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > xmlrpc::kMaxResponseBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, answer = std::move(c.answer)] {
        const bool answered = reply->error() == QNetworkReply::NoError;
        const xmlrpc::Response r = xmlrpc::parseResponse(answered ? reply->readAll() : QByteArray());
        setAlive(answered);
        if (!answered || !r.ok)
            m_polling = false;
        else if (answer)
            answer(r.value);   // a poll left without its answer starts again next time
        next();
    });
}

void FldigiModem::setAlive(bool alive)
{
    if (!alive) {
        m_queue.clear();   // nothing queued for a program that is gone goes out later by surprise
        setTransmitting(false);
        macroDropped();
        m_setUpLost = true;   // the setting up may have been dropped with the queue, or fldigi restarts
    }
    if (alive == m_alive)
        return;
    m_alive = alive;
    if (alive && std::exchange(m_setUpLost, false))
        setUp();
    Q_EMIT aliveChanged(alive);
}

void FldigiModem::setTransmitting(bool on)
{
    if (on == m_transmitting)
        return;
    m_transmitting = on;
    reportPtt(on);
}

void FldigiModem::poll()
{
    if (!m_open || m_polling)
        return;
    m_polling = true;
    // The operator may change the mode at fldigi's side: the terminal shows what fldigi runs.
    if (++m_polls % 25 == 0)
        askMode();
    call(QStringLiteral("main.get_trx_state"), {}, [this](const QVariant &v) {
        const QString state = v.toString();
        setTransmitting(state == u"TX" || state == u"TUNE");
    });
    call(QStringLiteral("text.get_rx_length"), {}, [this](const QVariant &v) {
        const qint64 length = v.toLongLong();
        if (m_rxPosition < 0 || length < m_rxPosition) {   // at the start, or fldigi's window was cleared
            m_rxPosition = length;
            m_polling = false;
            return;
        }
        if (length == m_rxPosition) {
            m_polling = false;
            return;
        }
        // A piece at a time well within an answer's limit; the rest at the next poll.
        const qint64 from = m_rxPosition, to = std::min(length, from + kMaxRxPiece);
        call(QStringLiteral("text.get_rx"), {int(from), int(to - from)}, [this, from, to](const QVariant &text) {
            if (m_rxPosition != from)
                return;   // another poll took this piece
            m_rxPosition = to;
            m_polling = false;
            QString t = QString::fromUtf8(text.toByteArray());
            t.replace(u'\n', u'\r');   // fldigi's lines end in LF; the received text breaks at CR
            if (!t.isEmpty())
                Q_EMIT received(t, false);
        });
    });
}

void FldigiModem::transmitOn() { call(QStringLiteral("main.tx")); }

void FldigiModem::receive()
{
    call(QStringLiteral("main.abort"));
    call(QStringLiteral("text.clear_tx"));
    macroDropped();
}

void FldigiModem::sendTyped(QChar c)
{
    if (c != u'^')
        call(QStringLiteral("text.add_tx"), {QString(c)});
}

void FldigiModem::sendMacro(const QString &text)
{
    // The text, then "^r": fldigi returns to receive once the text has gone out.
    call(QStringLiteral("text.add_tx"), {plainTx(text) + QStringLiteral("^r")});
    call(QStringLiteral("main.tx"));
    macroHandedOver();
}

} // namespace tev
