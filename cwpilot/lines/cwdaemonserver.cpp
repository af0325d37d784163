#include "cwpilot/lines/cwdaemonserver.h"

#include <QMetaObject>
#include <QNetworkDatagram>

#include <algorithm>
#include <cmath>

namespace tev {

namespace cwd = keying::cwdaemon;

namespace {

template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F> Overloaded(F...) -> Overloaded<F...>;   // clang 16 does not deduce it for an aggregate

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    return b;
}

// The WinKeyer's sidetone codes: code n sounds 4000/n Hz, 1 to 10.
int sidetoneCode(int hz) { return std::clamp(int(std::lround(4000.0 / hz)), 1, 10); }

} // namespace

CwDaemonServer::CwDaemonServer(Keyer keyer, QObject *parent) : QObject(parent), m_keyer(std::move(keyer))
{
    if (!m_keyer.winKeyer)
        m_messages = std::make_unique<keying::MessageKeyer>(m_keyer.clock, m_keyer.lines, [this](quint64 id, bool keyed) {
            QMetaObject::invokeMethod(this, [this, id, keyed] { finished(id, keyed); }, Qt::QueuedConnection);
        });
    connect(&m_socket, &QUdpSocket::readyRead, this, &CwDaemonServer::readDatagrams);
    m_tuneEnd.setSingleShot(true);
    connect(&m_tuneEnd, &QTimer::timeout, this, [this] { m_keyer.winKeyer(bytes({0x0B, 0})); });
}

CwDaemonServer::~CwDaemonServer() { stop(); }

bool CwDaemonServer::listen(const QHostAddress &address, quint16 port, QString *why)
{
    if (address.isNull() || !m_socket.bind(address, port)) {
        if (why)
            *why = address.isNull() ? QStringLiteral("no address to listen on") : m_socket.errorString();
        return false;
    }
    return true;
}

void CwDaemonServer::readDatagrams()
{
    while (m_socket.hasPendingDatagrams()) {
        const QNetworkDatagram d = m_socket.receiveDatagram(cwd::kMaxDatagram);
        if (d.isValid())
            handle(cwd::parse(d.data()), d.senderAddress(), quint16(d.senderPort()));
    }
}

keying::CwTiming CwDaemonServer::timing() const
{
    // A client's text sounds as cwdaemon keys it, and as a WinKeyer does:
    // standard timing at the client's speed (the host's until it sets one);
    // the host's own messages keep the host's DOT, DD and pause keys.
    return cwd::weighted(keying::CwTiming::paris(m_speed ? *m_speed : m_keyer.timing().wpm), m_weight);
}

bool CwDaemonServer::busy() const
{
    return m_messages ? m_messages->busy() : !m_winKeyerReplies.empty() || m_tuneEnd.isActive();
}

void CwDaemonServer::handle(const cwd::Request &request, const QHostAddress &from, quint16 fromPort)
{
    const auto &winKeyer = m_keyer.winKeyer;
    std::visit(Overloaded{
                   [](const cwd::Ignored &) {},
                   [&](const cwd::Message &m) { keyMessage(m, from, fromPort, 0); },
                   [&](const cwd::Reset &) {
                       m_speed.reset();
                       m_tone.reset();
                       m_weight = m_pttDelay = 0;
                       if (winKeyer)
                           m_keyer.restoreWinKeyer();
                   },
                   [&](const cwd::Speed &s) {
                       m_speed = s.wpm;
                       if (winKeyer)
                           winKeyer(bytes({0x02, s.wpm}));
                   },
                   [&](const cwd::Tone &t) {
                       m_tone = t.hz;   // plain lines have no sidetone of their own
                       if (winKeyer && t.hz > 0)
                           winKeyer(bytes({0x01, sidetoneCode(t.hz)}));
                   },
                   [&](const cwd::Abort &) { abort(); },
                   [&](const cwd::Weight &w) {
                       m_weight = w.weight;
                       if (winKeyer)
                           winKeyer(bytes({0x03, std::clamp(50 + w.weight, 10, 90)}));
                   },
                   [&](const cwd::Ptt &p) {
                       m_ptt = p.on;
                       if (winKeyer)
                           winKeyer(bytes({0x18, p.on ? 1 : 0}));
                       else
                           m_keyer.lines.ptt(p.on);
                   },
                   [&](const cwd::Tune &t) {
                       if (t.seconds > 0)
                           keyMessage({}, from, fromPort, t.seconds);
                   },
                   [&](const cwd::PttDelay &d) {
                       m_pttDelay = d.ms;
                       // A WinKeyer keeps its own PTT lead-in, in steps of 10 ms.
                       if (winKeyer)
                           winKeyer(bytes({0x04, (d.ms + 9) / 10, m_keyer.pttTail ? m_keyer.pttTail() : 0}));
                   },
                   [&](const cwd::Reply &r) { m_nextReply = Answer{r.text, from, fromPort}; },
               },
               request);
}

void CwDaemonServer::keyMessage(const cwd::Message &m, const QHostAddress &from, quint16 fromPort, int tuneSeconds)
{
    std::vector<Answer> answers;
    if (m.reply)
        answers.push_back({*m.reply, from, fromPort});
    if (m_nextReply && tuneSeconds == 0)
        answers.push_back(*std::exchange(m_nextReply, std::nullopt));
    if (m_keyer.winKeyer) {
        if (tuneSeconds > 0) {
            m_keyer.winKeyer(bytes({0x0B, 1}));
            m_tuneEnd.start(tuneSeconds * 1000);
            return;
        }
        for (const QByteArray &command : winKeyerCommands(m))
            m_keyer.winKeyer(command);
        m_winKeyerReplies.insert(m_winKeyerReplies.end(), answers.begin(), answers.end());
        return;
    }
    keying::MessageKeyer::Job job;
    job.items = m.items;
    job.timing = timing();
    job.tuneSeconds = tuneSeconds;
    job.pttDelayMs = m_pttDelay;
    job.ptt = m_pttDelay > 0 && !m_ptt;   // PTT around a message when a delay asks for it
    job.id = m_nextId++;
    if (m_messages->enqueue(std::move(job)) && !answers.empty())
        m_replies[m_nextId - 1] = std::move(answers);
}

std::vector<QByteArray> CwDaemonServer::winKeyerCommands(const cwd::Message &m) const
{
    std::vector<QByteArray> out;
    int speed = int(std::lround(timing().wpm));
    bool changed = false;
    for (const cwd::Item &item : m.items) {
        switch (item.kind) {
        case cwd::Item::Character: {
            const char c = item.character.toUpper().toLatin1();
            if (c >= 0x20 && c <= 0x5A)   // what the keyer sends; it ignores the rest
                out.push_back(QByteArray(1, c));
            break;
        }
        case cwd::Item::Faster:
        case cwd::Item::Slower:
            speed = std::clamp(speed + (item.kind == cwd::Item::Faster ? 2 : -2), 4, 60);
            out.push_back(bytes({0x1C, speed}));   // buffered speed change
            changed = true;
            break;
        case cwd::Item::HalfSpace: out.push_back("|"); break;   // the keyer's half-dot space
        case cwd::Item::Prosign:   // the keyer's "merge letters": two letters keyed as one
            out.push_back(QByteArray(1, char(0x1B)).append(cwd::prosign(item.character)->letters, 2));
            break;
        }
    }
    if (changed)
        out.push_back(bytes({0x1E}));   // back to the speed before the message
    return out;
}

void CwDaemonServer::winKeyerStatus(bool sawBusy, bool idleAtEnd)
{
    if (sawBusy)
        m_winKeyerBusySeen = true;
    if (!idleAtEnd || !m_winKeyerBusySeen)
        return;
    m_winKeyerBusySeen = false;
    while (!m_winKeyerReplies.empty()) {
        send(m_winKeyerReplies.front());
        m_winKeyerReplies.pop_front();
    }
}

void CwDaemonServer::finished(quint64 id, bool keyed)
{
    const auto it = m_replies.find(id);
    if (it == m_replies.end())
        return;
    if (keyed)
        for (const Answer &a : it->second)
            send(a);
    m_replies.erase(it);
}

void CwDaemonServer::send(const Answer &a)
{
    m_socket.writeDatagram(a.text + "\r\n", a.to, a.port);
}

void CwDaemonServer::abort()
{
    m_replies.clear();
    m_winKeyerReplies.clear();
    if (m_messages) {
        m_messages->abort();
        return;
    }
    m_keyer.winKeyer(bytes({0x0A}));   // the keyer's buffer cleared, what it sends stops
    if (m_tuneEnd.isActive()) {
        m_tuneEnd.stop();
        m_keyer.winKeyer(bytes({0x0B, 0}));
    }
}

void CwDaemonServer::stop()
{
    abort();
    m_messages.reset();   // the thread has let go of the lines
    if (m_ptt) {
        m_ptt = false;
        if (m_keyer.winKeyer)
            m_keyer.winKeyer(bytes({0x18, 0}));
        else
            m_keyer.lines.ptt(false);
    }
}

} // namespace tev
