// clustersim: a DX cluster node on loopback for the demo and the tests. It
// greets, asks "login: " without a line end, takes a call, and then streams
// "DX de" lines at a chosen rate with the current time: from a file, or
// made up from Debian's master call list with spotters from every continent,
// human and skimmer comments, repeats and a few broken lines. The stream
// starts when the first client has logged in; --count N ends it after N
// lines a client got. "sh/dx" lists
// recent spots, other commands are echoed, "quit" closes.
//
//   clustersim [--port 7300] [--rate 2] [--file SPOTS] [--count N] [--no-telnet-options] [--echo]
//              [--flood BYTES]
//
// With --echo it prints "sent LINE" for every line a logged-in client got.
// With --flood a client gets, after its login, BYTES of "X" without a line
// end as fast as it takes them (a broken node), then one spot of K2AFTER.
//
// It prints "port N" once it listens. Standard input takes "spot LINE" (sent
// to every client as it stands) and "quit".
#include "tools/common/cli.h"
#include "tools/common/stdinlines.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <cstdio>
#include <unistd.h>

namespace {



// Spots made up the way a busy contest weekend sounds.
class SpotMaker {
public:
    SpotMaker()
    {
        QFile master(QStringLiteral("/usr/share/hamradio-files/MASTER.SCP"));
        if (master.open(QIODevice::ReadOnly))
            for (const QByteArray &l : master.readAll().split('\n'))
                if (!l.trimmed().isEmpty() && !l.startsWith('#'))
                    m_calls.append(QString::fromLatin1(l.trimmed()));
        if (m_calls.isEmpty())
            m_calls = {QStringLiteral("K1ABC"), QStringLiteral("JA1XYZ"), QStringLiteral("VK2AA"), QStringLiteral("ZS6BB")};
    }

    QString next()
    {
        auto *r = QRandomGenerator::global();
        static const QStringList kSpotters{"DK8NE-#", "W3LPL-#", "VE7CC-#", "JA1XRH-#", "ZS6EZ-#", "VK2GEL-#", "PY2NY-#",
                                           "G4ZFE", "OH2BH", "K1TTT", "UA9BA", "LU8YE", "VK6VZ", "5B4AHJ", "OK1CF"};
        static const QStringList kHuman{"599 TU", "CQ CQ", "up 1", "loud in EU", "QSX 14.030", "tnx QSO", "new one!"};
        struct Segment {
            double from, to;
            bool cw;
        };
        static const Segment kSegments[] = {{1810, 1838, true}, {1840, 1990, false}, {3500, 3570, true}, {3600, 3800, false},
                                            {7000, 7040, true}, {7050, 7200, false}, {10100, 10130, true}, {14000, 14070, true},
                                            {14150, 14350, false}, {18068, 18095, true}, {21000, 21070, true}, {21200, 21450, false},
                                            {24890, 24915, true}, {28000, 28070, true}, {28300, 28600, false}, {50080, 50100, true}};
        if (r->bounded(40) == 0)   // now and then a broken line
            return r->bounded(2) ? QStringLiteral("DX de ???:   abc.d  #### garbage") : QStringLiteral("DX de");
        QString call;
        double kHz;
        if (!m_recent.isEmpty() && r->bounded(5) == 0) {   // spotted again
            const auto &again = m_recent[r->bounded(m_recent.size())];
            call = again.first;
            kHz = again.second;
        } else {
            call = m_calls[r->bounded(m_calls.size())];
            const Segment &s = kSegments[r->bounded(int(std::size(kSegments)))];
            kHz = s.from + r->bounded(int((s.to - s.from) * 10)) / 10.0;
            m_recent.append({call, kHz});
            if (m_recent.size() > 50)
                m_recent.removeFirst();
        }
        const QString spotter = kSpotters[r->bounded(kSpotters.size())];
        const QString comment = spotter.endsWith(u"-#")
            ? QStringLiteral("CW %1 dB %2 WPM CQ").arg(r->bounded(5, 40)).arg(r->bounded(18, 36))
            : kHuman[r->bounded(kHuman.size())];
        return dxde(spotter, kHz, call, comment);
    }

    static QString dxde(const QString &spotter, double kHz, const QString &call, const QString &comment)
    {
        const QTime t = QDateTime::currentDateTimeUtc().time();
        QString line = (QStringLiteral("DX de ") + spotter + u':').leftJustified(15, u' ')
            + QString::number(kHz, 'f', 1).rightJustified(9, u' ');
        line = line.leftJustified(26, u' ') + call.leftJustified(12, u' ') + u' ' + comment.leftJustified(31, u' ').left(31)
            + QStringLiteral("%1%2Z").arg(t.hour(), 2, 10, QLatin1Char('0')).arg(t.minute(), 2, 10, QLatin1Char('0'));
        return line;
    }

private:
    QStringList m_calls;
    QList<QPair<QString, double>> m_recent;
};

// Writes bytes of "X" a megabyte at a time as the client takes them, then a spot.
void startFlood(QTcpSocket *socket, qint64 bytes)
{
    const QByteArray chunk(1024 * 1024, 'X');
    auto left = std::make_shared<qint64>(bytes);
    auto more = [socket, chunk, left] {
        while (*left > 0 && socket->bytesToWrite() < 2 * chunk.size()) {
            const qint64 n = std::min<qint64>(*left, chunk.size());
            socket->write(chunk.constData(), n);
            *left -= n;
            if (*left == 0) {
                socket->write("\r\n" + SpotMaker::dxde(QStringLiteral("DL1XYZ"), 14025.0, QStringLiteral("K2AFTER"),
                                                        QStringLiteral("CW")).toLatin1() + "\r\n");
                say(QStringLiteral("flood sent"));
            }
        }
    };
    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, more);
    more();
}

struct Client {
    QTcpSocket *socket;
    QByteArray input;
    QString call;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const quint16 port = quint16(argument(args, "--port", QStringLiteral("7300")).toUInt());
    const double rate = argument(args, "--rate", QStringLiteral("2")).toDouble();
    const int count = argument(args, "--count", QStringLiteral("-1")).toInt();
    const bool options = !args.contains(QStringLiteral("--no-telnet-options"));
    const bool echo = args.contains(QStringLiteral("--echo"));
    const qint64 flood = argument(args, "--flood", QStringLiteral("0")).toLongLong();
    QStringList fileLines;
    if (const QString file = argument(args, "--file", QString()); !file.isEmpty()) {
        QFile f(file);
        if (f.open(QIODevice::ReadOnly))
            for (const QByteArray &l : f.readAll().split('\n'))
                if (!l.trimmed().isEmpty())
                    fileLines.append(QString::fromLatin1(l).trimmed());
    }

    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, port)) {
        std::fprintf(stderr, "clustersim: cannot listen on 127.0.0.1:%u\n", port);
        return 1;
    }
    say(QStringLiteral("port %1").arg(server.serverPort()));

    SpotMaker maker;
    QList<Client *> clients;
    QStringList sent;   // for sh/dx
    int streamed = 0;
    auto sendAll = [&](const QString &line) {
        sent.append(line);
        if (sent.size() > 30)
            sent.removeFirst();
        bool got = false;
        for (Client *c : clients) {
            if (!c->call.isEmpty()) {
                c->socket->write(line.toLatin1() + "\r\n");
                got = true;
            }
        }
        if (echo && got)
            say(QStringLiteral("sent ") + line);
    };

    // The stream starts when the first client has logged in, and --count
    // counts the lines a client got: a late login misses nothing.
    QTimer stream;
    stream.setTimerType(Qt::PreciseTimer);
    stream.setInterval(rate > 0 ? std::max(1, int(1000 / rate)) : 1000);
    QObject::connect(&stream, &QTimer::timeout, [&] {
        if (count >= 0 && streamed >= count) {
            stream.stop();
            return;
        }
        if (std::none_of(clients.cbegin(), clients.cend(), [](const Client *c) { return !c->call.isEmpty(); }))
            return;   // everyone logged out: wait for the next
        QString line = fileLines.isEmpty() ? maker.next() : fileLines[streamed % fileLines.size()];
        if (!fileLines.isEmpty() && line.size() >= 75) {   // a file's line gets the current time
            const QTime t = QDateTime::currentDateTimeUtc().time();
            line = line.left(70) + QStringLiteral("%1%2Z").arg(t.hour(), 2, 10, QLatin1Char('0')).arg(t.minute(), 2, 10, QLatin1Char('0'));
        }
        ++streamed;
        sendAll(line);
    });

    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        while (QTcpSocket *s = server.nextPendingConnection()) {
            auto *c = new Client{s, {}, {}};
            clients.append(c);
            // A node sends each spot as it comes: one line a packet.
            s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            if (options)   // what real nodes send first: WILL ECHO, DO NAWS
                s->write(QByteArray("\xFF\xFB\x01\xFF\xFD\x1F", 6));
            s->write("Welcome to clustersim, a DX cluster for testing\r\n\r\nlogin: ");
            QObject::connect(s, &QTcpSocket::readyRead, [&, c] {
                c->input += c->socket->readAll();
                c->input.replace(QByteArray("\xFF\xFC\x01", 3), "").replace(QByteArray("\xFF\xFE\x01", 3), "")
                    .replace(QByteArray("\xFF\xFC\x1F", 3), "").replace(QByteArray("\xFF\xFE\x1F", 3), "");
                qsizetype end;
                while ((end = c->input.indexOf('\n')) >= 0 || (end = c->input.indexOf('\r')) >= 0) {
                    const QString line = QString::fromLatin1(c->input.left(end)).trimmed();
                    c->input.remove(0, end + 1);
                    if (line.isEmpty())
                        continue;
                    if (c->call.isEmpty()) {
                        c->call = line.toUpper();
                        c->socket->write(QStringLiteral("Hello %1, this is CLSIM\r\n%1 de CLSIM %2 >\r\n")
                                             .arg(c->call, QDateTime::currentDateTimeUtc().toString(QStringLiteral("dd-MMM-yyyy HHmm'Z'")))
                                             .toLatin1());
                        say(QStringLiteral("login %1").arg(c->call));
                        if (flood > 0)
                            startFlood(c->socket, flood);
                        if (rate > 0 && !stream.isActive() && (count < 0 || streamed < count))
                            stream.start();
                    } else if (line.compare(u"quit", Qt::CaseInsensitive) == 0 || line.compare(u"bye", Qt::CaseInsensitive) == 0) {
                        c->socket->write("73 de CLSIM\r\n");
                        c->socket->disconnectFromHost();
                    } else if (line.startsWith(u"sh/dx", Qt::CaseInsensitive)) {
                        for (qsizetype i = sent.size() - 1; i >= 0 && i >= sent.size() - 10; --i) {
                            const QString &d = sent[i];
                            if (d.size() < 75)
                                continue;
                            const QString show = d.mid(15, 9).trimmed().rightJustified(8, u' ') + QStringLiteral("  ")
                                + d.mid(26, 12).leftJustified(12, u' ') + QDateTime::currentDateTimeUtc().toString(QStringLiteral("dd-MMM-yyyy"))
                                + u' ' + d.mid(70, 5) + QStringLiteral("  ") + d.mid(39, 29).trimmed() + QStringLiteral("  <")
                                + d.mid(6, 8).remove(u':').trimmed() + u'>';
                            c->socket->write(show.toLatin1() + "\r\n");
                        }
                    } else {
                        c->socket->write(QStringLiteral("%1 de CLSIM >\r\n").arg(line).toLatin1());
                        say(QStringLiteral("got %1").arg(line));
                    }
                }
                if (c->input.size() > 4096)
                    c->input.clear();
            });
            QObject::connect(s, &QTcpSocket::disconnected, [&, c] {
                clients.removeOne(c);
                c->socket->deleteLater();
                delete c;
            });
        }
    });

    StdinLines control([&](const QString &line) {
        if (line.startsWith(u"spot "))
            sendAll(line.mid(5));
        else if (line.trimmed() == u"quit") {
            // What was sent reaches the clients before the node goes.
            for (Client *c : clients) {
                c->socket->flush();
                c->socket->waitForBytesWritten(2000);
                c->socket->disconnectFromHost();
            }
            QCoreApplication::quit();
        }
    });
    return QCoreApplication::exec();
}
