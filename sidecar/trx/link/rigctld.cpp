#include "sidecar/trx/link/rigctld.h"

#include "common/keys/network.h"
#include "common/keys/trx.h"
#include "common/profile.h"
#include "sidecar/station/station.h"
#include "sidecar/trx/link/trxlink.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace tev {

namespace {

constexpr qsizetype kMaxLine = 1024;
constexpr qint64 kMaxUnread = 64 * 1024;
constexpr int kMaxClients = 32;
constexpr int kIdleMs = 10 * 60 * 1000;
constexpr int kSilentIdleMs = 30 * 1000;   // a connection that never sent a line

// The long names of the short commands, for "\get_freq" and the extended answers.
struct Command {
    char letter;
    const char *name;
    const char *label;   // the extended answer's label of the value
};
constexpr std::array<Command, 12> kCommands{{
    {'f', "get_freq", "Frequency"},   {'F', "set_freq", nullptr}, {'m', "get_mode", "Mode"},
    {'M', "set_mode", nullptr},       {'v', "get_vfo", "VFO"},    {'V', "set_vfo", nullptr},
    {'t', "get_ptt", "PTT"},          {'T', "set_ptt", nullptr},  {'s', "get_split_vfo", "Split"},
    {'S', "set_split_vfo", nullptr},  {'q', "quit", nullptr},     {'Q', "quit", nullptr},
}};

bool isVfoName(const QByteArray &w)
{
    static const QList<QByteArray> names{"VFOA", "VFOB", "VFOC", "currVFO", "VFO", "Main", "Sub", "MainA", "MainB", "SubA", "SubB", "MEM", "TX", "RX"};
    return names.contains(w);
}

QByteArray report(int code) { return "RPRT " + QByteArray::number(code) + '\n'; }

// Hamlib's dump_state, protocol 0: one radio from 30 kHz to 1.3 GHz in the
// common modes on VFO A and B, with frequency, mode, VFO and PTT.
QByteArray dumpState()
{
    return "0\n"          // protocol version
           "2\n"          // model: NET rigctl
           "2\n"          // ITU region
           "30000.000000 1300000000.000000 0x1ff -1 -1 0x3 0x0\n"
           "0 0 0 0 0 0 0\n"
           "30000.000000 1300000000.000000 0x1ff 5000 100000 0x3 0x0\n"
           "0 0 0 0 0 0 0\n"
           "0x1ff 1\n"
           "0 0\n"
           "0xc 2400\n"
           "0x82 500\n"
           "0x110 300\n"
           "0x21 12000\n"
           "0 0\n"
           "0\n0\n0\n0\n"     // max RIT, XIT, IF shift, announces
           "\n\n"             // no preamplifier, no attenuator
           "0x0\n0x0\n0x0\n0x0\n0x0\n0x0\n";
}

int passband(const QString &mode)
{
    if (mode == u"CW" || mode == u"CWR")
        return 500;
    if (mode.startsWith(u"RTTY") || mode.startsWith(u"PKT"))
        return 300;
    if (mode == u"AM" || mode == u"FM")
        return 12000;
    return 2400;
}

} // namespace

QString hamlibMode(const QString &mode, qint64 hz)
{
    const QString m = mode.trimmed().toUpper();
    if (m == u"SSB") {
        // The link's own sideband of the band; off the bands, the common rule.
        const QString byBand = TRX_Mode_berechnen(trxBand(hz));
        return !byBand.isEmpty() ? byBand : hz >= 10000000 ? QStringLiteral("USB") : QStringLiteral("LSB");
    }
    if (m == u"USB" || m == u"LSB" || m == u"CW" || m == u"AM" || m == u"FM" || m == u"RTTY" || m == u"CWR" || m == u"RTTYR")
        return m;
    if (m == u"PSK" || m == u"DIGI" || m == u"DATA")
        return QStringLiteral("PKTUSB");
    return m.isEmpty() ? QStringLiteral("USB") : m;
}

QString linkMode(const QString &hamlib)
{
    const QString m = hamlib.toUpper();
    if (m == u"USB" || m == u"LSB" || m == u"AM" || m == u"FM")
        return m;
    if (m == u"CW" || m == u"CWR")
        return QStringLiteral("CW");
    if (m.startsWith(u"RTTY") || m.startsWith(u"PKT"))
        return QStringLiteral("RTTY");
    return {};
}

RigState::Done RigctldSession::finishWith(QByteArray reply)
{
    return [this, alive = std::weak_ptr<bool>(m_alive), reply = std::move(reply)](int code) {
        if (alive.expired())
            return;   // the client went
        const QByteArray a = code == 0 ? reply : report(code);
        m_waiting = false;
        if (m_inAnswer)
            m_finished = a;
        else if (m_later)
            m_later(a);
    };
}

// One command line as the client wrote it: the command, its words, and how
// the answer is laid out ("+" asks for the extended answer, one field a line;
// ";", "|" and "," the same with that character between the fields).
struct RigctldSession::CommandLine {
    QByteArray command;
    QList<QByteArray> words;
    bool extended = false;
    char separator = '\n';
    const Command *known = nullptr;

    QByteArray ok(const char *name) const { return extended ? QByteArray(name) + ':' + separator + report(0) : report(0); }
    QByteArray values(const char *name, const QList<std::pair<const char *, QByteArray>> &v) const
    {
        QByteArray out = extended ? QByteArray(name) + ':' + separator : QByteArray();
        for (const auto &[label, value] : v)
            out += (extended ? QByteArray(label) + ": " : QByteArray()) + value + (extended ? separator : '\n');
        return extended ? out + report(0) : out;
    }
};

QByteArray RigctldSession::answer(const QByteArray &raw)
{
    QByteArray text = raw.simplified();
    if (text.isEmpty())
        return {};
    CommandLine line;
    line.extended = text.front() == '+' || text.front() == ';' || text.front() == '|' || text.front() == ',';
    line.separator = line.extended && text.front() != '+' ? text.front() : '\n';
    if (line.extended)
        text = text.mid(1).trimmed();
    line.words = text.split(' ');
    line.words.removeAll(QByteArray());
    if (line.words.isEmpty())
        return report(-1);   // a separator and no command
    line.command = line.words.takeFirst();
    // "f VFOA" (rigctl --vfo): the VFO goes first; this radio has one view of it.
    if (!line.words.isEmpty() && isVfoName(line.words.first()) && line.command != "V" && line.command != "\\set_vfo")
        line.words.removeFirst();
    for (const Command &c : kCommands)
        if ((line.command.size() == 1 && line.command[0] == c.letter) || line.command == QByteArray("\\") + c.name)
            line.known = &c;

    if (line.command == "\\dump_state")
        return dumpState();
    if (line.command == "\\chk_vfo")
        return line.extended ? "chk_vfo:" + QByteArray(1, line.separator) + "ChkVFO: 0" + line.separator + report(0)
                             : QByteArray("0\n");
    if (line.command == "\\get_powerstat")
        return line.values("get_powerstat", {{"Power Status", "1"}});
    if (!line.known)
        return report(-4);   // not implemented
    return answerKnown(line);
}

QByteArray RigctldSession::answerKnown(const CommandLine &line)
{
    const Command &known = *line.known;
    const QList<QByteArray> &words = line.words;
    const std::optional<qint64> hz = m_state.frequency();
    switch (known.letter) {
    case 'f':
        if (!hz)
            return report(-5);   // the link has no reading: timed out
        return line.values(known.name, {{known.label, QByteArray::number(*hz)}});
    case 'F': {
        bool good = false;
        const double f = words.value(0).toDouble(&good);
        // "nan", "-nan" and "inf" read as numbers: only a finite one in range is a frequency.
        if (!good || !std::isfinite(f) || f < 30000 || f > 1.3e9)
            return report(-1);
        return handOver([&](RigState::Done done) { m_state.setFrequency(qint64(f + 0.5), this, std::move(done)); },
                        line.ok(known.name));
    }
    case 'm': {
        if (!hz)
            return report(-5);   // no reading of the radio: nor of its mode
        const QString mode = hamlibMode(m_state.mode(), *hz);
        return line.values(known.name, {{"Mode", mode.toLatin1()}, {"Passband", QByteArray::number(passband(mode))}});
    }
    case 'M': {
        const QString mode = linkMode(QString::fromLatin1(words.value(0)));
        if (mode.isEmpty())
            return report(-1);
        return handOver([&](RigState::Done done) { m_state.setMode(mode, this, std::move(done)); }, line.ok(known.name));
    }
    case 'v':
        return line.values(known.name, {{known.label, "VFOA"}});
    case 'V':
        return isVfoName(words.value(0)) ? line.ok(known.name) : report(-1);
    case 't':
        return line.values(known.name, {{known.label, m_state.ptt() ? "1" : "0"}});
    case 'T': {
        if (!m_state.canPtt())
            return report(-11);   // not available on this link
        bool good = false;
        const int on = words.value(0).toInt(&good);
        if (!good || on < 0 || on > 3)
            return report(-1);
        m_state.setPtt(on != 0);
        return line.ok(known.name);
    }
    case 's':
        return line.values(known.name, {{known.label, "0"}, {"TX VFO", "VFOA"}});
    case 'S':
        return words.value(0) == "0" ? line.ok(known.name) : report(-11);
    case 'q':
    case 'Q':
        m_quit = true;
        return {};
    default:
        return report(-4);
    }
}

QByteArray RigctldSession::handOver(const std::function<void(RigState::Done)> &set, QByteArray reply)
{
    m_waiting = m_inAnswer = true;
    set(finishWith(std::move(reply)));
    m_inAnswer = false;
    return m_waiting ? QByteArray() : std::exchange(m_finished, QByteArray());
}

RigctldServer::RigctldServer(RigState state, QObject *parent)
    : QObject(parent), m_state(std::move(state)), m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &RigctldServer::accept);
}

RigctldServer::~RigctldServer() = default;

bool RigctldServer::listen(const QString &address, quint16 port, QString *why)
{
    QHostAddress host;
    if (!host.setAddress(address)) {
        if (why)
            *why = QStringLiteral("%1 is no address").arg(address);
        return false;
    }
    if (!m_server->listen(host, port)) {
        if (why)
            *why = m_server->errorString();
        return false;
    }
    return true;
}

quint16 RigctldServer::port() const { return m_server->serverPort(); }

void RigctldServer::accept()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        // Full: the connection silent the longest that never sent a line
        // makes room (held-open connections must not lock the clients out).
        if (m_clients >= kMaxClients) {
            QTcpSocket *silent = nullptr;
            for (QTcpSocket *s : m_server->findChildren<QTcpSocket *>(QString(), Qt::FindDirectChildrenOnly))
                if (s != socket && !s->property("spoke").toBool() && s->state() == QAbstractSocket::ConnectedState
                    && (!silent || s->property("since").toLongLong() < silent->property("since").toLongLong()))
                    silent = s;
            if (silent)
                silent->abort();
        }
        if (m_clients >= kMaxClients) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++m_clients;
        socket->setProperty("since", QDateTime::currentMSecsSinceEpoch());
        socket->setReadBufferSize(kMaxUnread);
        // The session lives as long as the socket; answers that come later
        // find it gone when the client went.
        auto session = std::make_shared<RigctldSession>(m_state);
        auto *idle = new QTimer(socket);
        idle->setSingleShot(true);
        idle->start(kSilentIdleMs);
        connect(idle, &QTimer::timeout, socket, &QTcpSocket::abort);
        // Lines in order: while a set waits for its answer the next line waits too.
        auto process = [socket, weak = std::weak_ptr<RigctldSession>(session), idle] {
            const std::shared_ptr<RigctldSession> session = weak.lock();
            if (!session || session->waiting())
                return;
            if (socket->canReadLine()) {
                socket->setProperty("spoke", true);
                idle->start(kIdleMs);
            }
            while (!session->waiting() && socket->canReadLine()) {
                const QByteArray line = socket->readLine(kMaxLine + 2);
                if (!line.endsWith('\n')) {
                    socket->abort();   // a line longer than any command
                    return;
                }
                socket->write(session->answer(line));
                if (session->quit()) {
                    socket->disconnectFromHost();
                    return;
                }
            }
            // Lines waiting behind a set stay in the socket's buffer, which
            // reads no more than kMaxUnread from the client meanwhile.
            if (!socket->canReadLine() && socket->bytesAvailable() > kMaxLine)
                socket->abort();   // no line end in sight
            else if (socket->bytesToWrite() > kMaxUnread)
                socket->abort();   // a client that does not read its answers
        };
        session->setLater([socket, process](const QByteArray &answer) {
            socket->write(answer);
            QMetaObject::invokeMethod(socket, process, Qt::QueuedConnection);   // the lines that waited
        });
        connect(socket, &QTcpSocket::readyRead, socket, process);
        connect(socket, &QTcpSocket::disconnected, this, [this, socket, session] {
            --m_clients;
            if (m_state.forget)
                m_state.forget(session.get());
            socket->deleteLater();
        });
    }
}

bool RigRequests::push(Request r)
{
    const auto mine = std::count_if(m_waiting.begin(), m_waiting.end(), [&](const Request &w) { return w.owner == r.owner; });
    if (r.owner && mine >= kMaxPerOwner) {
        if (r.done)
            r.done(-9);   // rejected: a client may have only a few waiting
        return false;
    }
    m_waiting.push_back(std::move(r));
    return true;
}

void RigRequests::pass(const std::function<QString(Request::Kind)> &read, const std::function<void(Request::Kind, const QString &)> &write)
{
    // One a pass, in order (a mode never overtakes the frequency before it):
    // the link takes it at its next set tick.
    if (m_waiting.empty())
        return;
    Request &next = m_waiting.front();
    if (m_inKey[next.kind] || !read(next.kind).isEmpty())
        return;
    write(next.kind, next.text);
    m_inKey[next.kind] = std::move(next);
    m_waiting.pop_front();
}

void RigRequests::taken(Request::Kind kind, const QString &text)
{
    std::optional<Request> &ours = m_inKey[kind];
    if (!ours)
        return;
    if (ours->text == text) {
        if (ours->done)
            ours->done(0);
    } else {
        m_waiting.push_front(std::move(*ours));   // the host overwrote it: it goes again, next
    }
    ours.reset();
}

void RigRequests::expire(qint64 nowMs)
{
    auto late = [&](const Request &r) { return nowMs - r.sinceMs > kAnswerLimitMs; };
    for (std::optional<Request> &r : m_inKey)
        if (r && late(*r)) {
            if (r->done)
                r->done(-5);   // the link did not take it: timed out
            r.reset();
        }
    for (auto it = m_waiting.begin(); it != m_waiting.end();) {
        if (!late(*it)) {
            ++it;
            continue;
        }
        if (it->done)
            it->done(-5);
        it = m_waiting.erase(it);
    }
}

void RigRequests::drop(const void *owner)
{
    std::erase_if(m_waiting, [&](const Request &r) { return r.owner == owner; });
    for (std::optional<Request> &r : m_inKey)
        if (r && r->owner == owner)
            r->done = nullptr;   // it still goes to the radio; nobody waits for the answer
}

QString setFrequencyText(qint64 hz)
{
    const QString text = frequencyText((hz + 50) / 100 * 100);
    return hz < 10000000 ? u'0' + text : text;
}

namespace {

RigctldServer *startRigctldServer(Station &station, TrxLink &link, QString *why)
{
    const Profile &p = station.profile;
    if (p.read(keys::rigctld::ENABLED) != 1)
        return nullptr;
    auto requests = std::make_shared<RigRequests>();
    RigState state;
    // A radio the link lost has no frequency for the clients (an error, never the old reading).
    state.frequency = [&link, &p]() -> std::optional<qint64> {
        if (p.read(keys::trx::TEV_TRXCONTROL) != u"1")
            return std::nullopt;
        return link.frequency();
    };
    state.mode = [&p] { return p.read(keys::trx::TEV_TRXCONTROL_MODE); };
    state.ptt = [&p] { return p.read(keys::trx::TEV_TRXCONTROL_PTT) == 1; };
    state.canPtt = [&link] { return link.pttByLine(); };
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    state.setFrequency = [requests, clock](qint64 hz, const void *owner, RigState::Done done) {
        requests->push({RigRequests::Request::Frequency, setFrequencyText(hz), owner, std::move(done), clock->elapsed()});
    };
    state.setMode = [requests, clock](const QString &mode, const void *owner, RigState::Done done) {
        requests->push({RigRequests::Request::Mode, mode, owner, std::move(done), clock->elapsed()});
    };
    state.setPtt = [&p](bool on) { p.write(keys::trx::TEV_TRXCONTROL_PTT, on ? 1 : 0); };
    state.forget = [requests](const void *owner) { requests->drop(owner); };
    auto *server = new RigctldServer(std::move(state), &link);
    server->setObjectName(QStringLiteral("rigctld"));
    const QString address = p.read(keys::rigctld::ADDRESS);
    const int port = p.read(keys::rigctld::PORT);
    if (port <= 0 || port > 65535 || !server->listen(address, quint16(port), why)) {
        delete server;
        return nullptr;
    }
    QObject::connect(&link, &TrxLink::requestTaken, server, [requests](int kind, const QString &text) {
        requests->taken(RigRequests::Request::Kind(kind), text);
    });
    auto *feed = new QTimer(server);
    QObject::connect(feed, &QTimer::timeout, server, [requests, clock, &p] {
        requests->expire(clock->elapsed());
        using Kind = RigRequests::Request::Kind;
        auto key = [](Kind k) { return k == RigRequests::Request::Frequency ? keys::trx::TEV_TRXCONTROL_SETFREQUENCY : keys::trx::TEV_TRXCONTROL_SETMODE; };
        requests->pass([&](Kind k) { return p.read(key(k)); }, [&](Kind k, const QString &v) { p.write(key(k), v); });
    });
    feed->start(20);
    return server;
}

} // namespace

void updateRigctldServer(Station &station, TrxLink &link)
{
    auto *running = link.findChild<RigctldServer *>(QStringLiteral("rigctld"), Qt::FindDirectChildrenOnly);
    const bool wanted = station.profile.read(keys::rigctld::ENABLED) == 1;
    if (running && !wanted)
        delete running;
    if (running || !wanted)
        return;
    QString why;
    if (!startRigctldServer(station, link, &why))
        qWarning("rigctld server: %s", qPrintable(why));
}

} // namespace tev
