#pragma once
// The simulators' control channel: whole lines from standard input, handed
// to a handler as they complete (several may arrive in one read).
#include <QByteArray>
#include <QSocketNotifier>
#include <QString>

#include <functional>
#include <unistd.h>

class StdinLines {
public:
    explicit StdinLines(std::function<void(const QString &)> onLine)
        : m_notifier(STDIN_FILENO, QSocketNotifier::Read), m_onLine(std::move(onLine))
    {
        QObject::connect(&m_notifier, &QSocketNotifier::activated, [this] {
            char buffer[1024];
            const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (n <= 0) {
                m_notifier.setEnabled(false);
                return;
            }
            m_typed.append(buffer, n);
            qsizetype end;
            while ((end = m_typed.indexOf('\n')) >= 0) {
                const QString line = QString::fromLatin1(m_typed.left(end));
                m_typed.remove(0, end + 1);
                m_onLine(line);
            }
            if (m_typed.size() > 65536)
                m_typed.clear();
        });
    }

private:
    QSocketNotifier m_notifier;
    std::function<void(const QString &)> m_onLine;
    QByteArray m_typed;
};
