/*
 * A macro that is handed over counts as pending: a single-shot ten-second timer clears it, and
 * macroDropped or a reported end of PTT clears it sooner.
 */
#include "sidecar/digital/link/digimodem.h"

namespace tev {

DigiModem::DigiModem(QObject *parent) : QObject(parent)
{
    m_pendingGuard.setSingleShot(true);
    m_pendingGuard.setInterval(10000);
    connect(&m_pendingGuard, &QTimer::timeout, this, [this] { m_macroPending = false; });
}

void DigiModem::macroHandedOver()
{
    m_macroPending = true;
    m_pendingGuard.start();
}

void DigiModem::macroDropped()
{
    m_macroPending = false;
    m_pendingGuard.stop();
}

void DigiModem::reportPtt(bool on)
{
    if (!on)
        macroDropped();
    Q_EMIT pttChanged(on);
}

} // namespace tev
