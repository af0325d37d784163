/*
 * Counts in half-seconds. switchOn zeroes the countdown, so the next tick calls at once; each call
 * reloads the countdown to twice the seconds, and halfSecond lowers it only while receiving. With
 * 5 seconds, 10 falls to 5 after 2.5 s and the caption reads "&CQ 2.5s".
 */
#include "sidecar/digital/autocq.h"

#include <QLocale>

namespace tev::digital {

void AutoCq::switchOn(int seconds)
{
    m_seconds = seconds;
    m_on = true;
    m_countdown = 0;
}

void AutoCq::switchOff(int seconds)
{
    m_seconds = seconds;
    m_on = false;
    m_countdown = 2 * seconds;
}

void AutoCq::halfSecond(bool transmitting)
{
    if (m_on && !transmitting)
        --m_countdown;
}

bool AutoCq::tick(bool transmitting)
{
    if (!m_on || transmitting || m_countdown > 0)
        return false;
    m_countdown = 2 * m_seconds;
    return true;
}

QString AutoCq::caption() const
{
    if (!m_on)
        return QStringLiteral("Auto&CQ");
    if (m_countdown >= 2 * m_seconds)
        return QStringLiteral("&CQ On");
    return QStringLiteral("&CQ ") + QLocale::system().toString(m_countdown / 2.0) + u's';
}

} // namespace tev::digital
