#pragma once
// The simulators' line: a pseudo-terminal, raw, held open by the simulator
// itself so it stays up while a program closes and opens it, with an
// optional symbolic link to its slave side. Prints "pty <path>".
#include <QByteArray>
#include <QFile>
#include <QRandomGenerator>
#include <QSocketNotifier>
#include <QString>

#include <cstdio>
#include <functional>
#include <memory>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

struct PseudoTerminal {
    int master = -1, slave = -1;
    QByteArray slaveName;
    QString link;
    std::unique_ptr<QSocketNotifier> reader;

    bool open(const QString &linkPath)
    {
        master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
            return false;
        slaveName = ::ptsname(master);
        slave = ::open(slaveName.constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios raw{};
        ::tcgetattr(slave, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(slave, TCSANOW, &raw);
        ::fcntl(master, F_SETFL, O_NONBLOCK);
        link = linkPath;
        if (!link.isEmpty()) {
            QFile::remove(link);
            if (::symlink(slaveName.constData(), QFile::encodeName(link).constData()) != 0)
                std::perror("link");
        }
        std::printf("pty %s\n", slaveName.constData());
        std::fflush(stdout);
        return true;
    }
    // Every piece the program writes to the line, as it comes.
    void onBytes(std::function<void(const QByteArray &)> handler)
    {
        reader = std::make_unique<QSocketNotifier>(master, QSocketNotifier::Read);
        QObject::connect(reader.get(), &QSocketNotifier::activated, [this, handler = std::move(handler)] {
            char buffer[512];
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n > 0)
                handler(QByteArray(buffer, int(n)));
        });
    }
    // Line noise: n random bytes.
    static QByteArray noise(int n)
    {
        QByteArray junk(n, '\0');
        for (char &c : junk)
            c = char(QRandomGenerator::global()->bounded(256));
        return junk;
    }
    void write(const QByteArray &bytes) const
    {
        if (!bytes.isEmpty())
            [[maybe_unused]] const auto n = ::write(master, bytes.constData(), size_t(bytes.size()));
    }
    ~PseudoTerminal()
    {
        reader.reset();
        if (!link.isEmpty())
            QFile::remove(link);
        if (slave >= 0)
            ::close(slave);
        if (master >= 0)
            ::close(master);
    }
};
