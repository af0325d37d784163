/*
 * Sets the system clock to a given UTC time through timedated's SetTime on the system D-Bus. It
 * returns an empty string when the clock was set or was already within half a second, and an error
 * text otherwise.
 */
#include "lanyard/clock.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>

namespace tev::lanyard {

QString setSystemClock(const QDateTime &utc)
{
    if (!utc.isValid())
        return QStringLiteral("the master's time could not be read");
    const qint64 offsetMs = QDateTime::currentDateTimeUtc().msecsTo(utc);
    // Either sign counts: a clock 300 ms ahead or behind returns empty without touching the bus.
    if (std::abs(offsetMs) < 500)
        return {};
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return QStringLiteral("no system bus: the clock cannot be set here");
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.timedate1"),
                                                       QStringLiteral("/org/freedesktop/timedate1"),
                                                       QStringLiteral("org.freedesktop.timedate1"), QStringLiteral("SetTime"));
    // Microseconds since the epoch, absolute, and polkit may ask the user.
    call << qint64(utc.toMSecsSinceEpoch() * 1000) << false << true;
    // Blocks up to 30 seconds, leaving time for the interactive authorization the call allows.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 30000);
    if (reply.type() == QDBusMessage::ErrorMessage)
        return reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage();
    return {};
}

} // namespace tev::lanyard
