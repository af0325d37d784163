#pragma once
// The slave's clock set to the master's through systemd's timedated on the
// system bus (org.freedesktop.timedate1 SetTime): the standard privileged
// path, which asks polkit; lanyard never runs as root for it.
#include <QDateTime>
#include <QString>

namespace tev::lanyard {

// Sets the system clock to utc; returns what went wrong ("" when set, or
// when the clock was already within half a second).
QString setSystemClock(const QDateTime &utc);

} // namespace tev::lanyard
