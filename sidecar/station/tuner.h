#pragma once
// Tuner — what a window asks of the transceiver: a frequency, as the host
// writes one, on VFO 1 or 2; the PTT as TRX/TEV_TRXCONTROL_PTT says now; the
// RIT cleared. The link is one; without a radio link nothing happens.
#include <QString>

namespace tev {

class Tuner {
public:
    virtual ~Tuner() = default;
    virtual void tune(const QString &frequency, int vfo) = 0;
    virtual void pttAsWritten() = 0;
    virtual void clearRit() = 0;
};

} // namespace tev
