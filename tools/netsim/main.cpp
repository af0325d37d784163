// netsim: a loopback proxy between skyrelay stations for fault tests. For
// each station n it listens on LISTEN + n and joins every connection to
// TO-HOST:TO-BASE + n, passing the bytes both ways, but as a bad network
// would: in pieces of CHUNK bytes (1: one byte a write), held back JOIN ms
// so that several messages arrive in one read, DELAY ms late, with a share
// LOSS of pieces held back 200 ms more (a lost segment's resend; order
// stays), frozen (nothing passes, nothing closes) or reset. Worse than any
// TCP: a share CUT of pieces ends the connection after half the piece (in
// the middle of a message), a share DUP is passed twice, a share SWAP
// changes places with the piece after it.
//
//   netsim --listen BASE --to-base BASE [--to-host H] [--stations 2-12]
//          [--chunk N] [--join MS] [--delay MS] [--loss P]
// Standard input: "freeze", "thaw", "reset", "chunk N", "join MS",
// "delay MS", "loss P", "cut P", "dup P", "swap P". Reports: "netsim
// ready", "connection N", "reset N", "cut N".
#include "tools/common/cli.h"
#include "tools/common/stdinlines.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <deque>
#include <list>
#include <utility>

namespace {

struct Knobs {
    int chunk = 0, join = 0, delay = 0;
    double loss = 0, cut = 0, dup = 0, swap = 0;
    bool frozen = false;
};

// The commands that set a knob: "NAME VALUE".
constexpr std::pair<const char *, int Knobs::*> kIntKnobs[] = {{"chunk", &Knobs::chunk}, {"join", &Knobs::join}, {"delay", &Knobs::delay}};
constexpr std::pair<const char *, double Knobs::*> kShareKnobs[] = {
    {"loss", &Knobs::loss}, {"cut", &Knobs::cut}, {"dup", &Knobs::dup}, {"swap", &Knobs::swap}};

struct Piece {
    qint64 due;
    QByteArray bytes;
};

// One direction of one connection.
struct Pipe {
    QPointer<QTcpSocket> to;
    std::deque<Piece> pieces;
    qint64 lastDue = 0;
    QByteArray held;   // a piece that goes after the next one (or alone, 50 ms later)
    qint64 heldAt = 0;
};

struct Pair {
    int station;
    QPointer<QTcpSocket> a, b;
    Pipe ab, ba;
};

class NetSim {
public:
    NetSim(Knobs k) : m_k(k)
    {
        m_clock.start();
        QObject::connect(&m_tick, &QTimer::timeout, [this] { pass(); });
        m_tick.start(1);
    }

    void listen(int station, quint16 port, QString toHost, quint16 toPort)
    {
        auto *server = new QTcpServer;
        QObject::connect(server, &QTcpServer::newConnection, [=, this] {
            while (QTcpSocket *a = server->nextPendingConnection()) {
                auto *b = new QTcpSocket;
                a->setSocketOption(QAbstractSocket::LowDelayOption, 1);
                b->setSocketOption(QAbstractSocket::LowDelayOption, 1);
                b->connectToHost(toHost, toPort);
                m_pairs.push_back({station, a, b, {b, {}, 0, {}, 0}, {a, {}, 0, {}, 0}});
                Pair &p = m_pairs.back();
                hook(p, p.a, p.ab);
                hook(p, p.b, p.ba);
                say(QStringLiteral("connection %1").arg(station));
            }
        });
        if (!server->listen(QHostAddress::LocalHost, port))
            say(QStringLiteral("cannot listen on %1").arg(port));
    }

    void command(const QString &line)
    {
        const QStringList w = line.trimmed().split(u' ', Qt::SkipEmptyParts);
        const QString c = w.value(0);
        if (c == u"freeze")
            m_k.frozen = true;
        else if (c == u"thaw")
            m_k.frozen = false;
        else if (c == u"reset")
            resetAll();
        for (const auto &[name, knob] : kIntKnobs)
            if (c == QLatin1String(name))
                m_k.*knob = w.value(1).toInt();
        for (const auto &[name, knob] : kShareKnobs)
            if (c == QLatin1String(name))
                m_k.*knob = w.value(1).toDouble();
        say(QStringLiteral("ok ") + line.trimmed());
    }

private:
    void hook(Pair &p, QTcpSocket *from, Pipe &pipe)
    {
        QObject::connect(from, &QTcpSocket::readyRead, [this, from, &pipe] {
            const QByteArray bytes = from->readAll();
            qint64 due = m_clock.elapsed() + m_k.delay;
            if (m_k.loss > 0 && QRandomGenerator::global()->generateDouble() < m_k.loss)
                due += 200;
            pipe.lastDue = std::max(pipe.lastDue, due);   // never ahead of an earlier piece
            pipe.pieces.push_back({pipe.lastDue, bytes});
        });
        QObject::connect(from, &QTcpSocket::disconnected, [this, &p] { close(p); });
        QObject::connect(from, &QTcpSocket::errorOccurred, [this, &p] { close(p); });
    }

    void close(Pair &p)
    {
        for (QTcpSocket *s : {p.a.data(), p.b.data()})
            if (s) {
                s->disconnect();
                s->abort();
                s->deleteLater();
            }
        p.a = p.b = nullptr;
    }

    void resetAll()
    {
        for (Pair &p : m_pairs)
            if (p.a) {
                say(QStringLiteral("reset %1").arg(p.station));
                close(p);
            }
    }

    void pass()
    {
        m_pairs.remove_if([](const Pair &p) { return !p.a && !p.b; });
        if (m_k.frozen)
            return;
        const qint64 now = m_clock.elapsed();
        for (Pair &p : m_pairs)
            for (Pipe *pipe : {&p.ab, &p.ba}) {
                if (!p.a || !pipe->to || pipe->to->state() != QAbstractSocket::ConnectedState)
                    continue;
                if (!pipe->held.isEmpty() && now - pipe->heldAt > 50) {
                    pipe->to->write(std::exchange(pipe->held, {}));
                    pipe->to->flush();
                }
                if (pipe->pieces.empty() || pipe->pieces.front().due + m_k.join > now)
                    continue;
                QByteArray out;
                while (!pipe->pieces.empty() && pipe->pieces.front().due <= now) {
                    out += pipe->pieces.front().bytes;
                    pipe->pieces.pop_front();
                }
                if (m_k.chunk > 0 && out.size() > m_k.chunk) {
                    // One piece now, the rest on the next ticks.
                    pipe->pieces.push_front({now - m_k.join, out.mid(m_k.chunk)});
                    out.truncate(m_k.chunk);
                }
                if (chance(m_k.cut)) {
                    pipe->to->write(out.left(std::max<qsizetype>(out.size() / 2, 1)));
                    pipe->to->flush();
                    say(QStringLiteral("cut %1").arg(p.station));
                    close(p);
                    break;
                }
                if (chance(m_k.swap) && pipe->held.isEmpty()) {
                    pipe->held = out;
                    pipe->heldAt = now;
                    continue;
                }
                out += std::exchange(pipe->held, {});
                if (chance(m_k.dup))
                    out += out;
                pipe->to->write(out);
                pipe->to->flush();
            }
    }

    static bool chance(double p) { return p > 0 && QRandomGenerator::global()->generateDouble() < p; }

    Knobs m_k;
    QElapsedTimer m_clock;
    QTimer m_tick;
    std::list<Pair> m_pairs;   // stable addresses: the connections hold references
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    Knobs k;
    k.chunk = argument(args, "--chunk", QStringLiteral("0")).toInt();
    k.join = argument(args, "--join", QStringLiteral("0")).toInt();
    k.delay = argument(args, "--delay", QStringLiteral("0")).toInt();
    k.loss = argument(args, "--loss", QStringLiteral("0")).toDouble();
    const int listenBase = argument(args, "--listen", QStringLiteral("24370")).toInt();
    const int toBase = argument(args, "--to-base", QStringLiteral("14370")).toInt();
    const QString toHost = argument(args, "--to-host", QStringLiteral("127.0.0.1"));
    const QStringList range = argument(args, "--stations", QStringLiteral("2-12")).split(u'-');
    const int first = range.value(0).toInt(), last = range.value(1, range.value(0)).toInt();
    NetSim sim(k);
    for (int n = first; n <= last; ++n)
        sim.listen(n, quint16(listenBase + n), toHost, quint16(toBase + n));
    StdinLines input([&sim](const QString &line) { sim.command(line); });
    say(QStringLiteral("netsim ready"));
    return app.exec();
}
