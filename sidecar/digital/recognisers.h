#pragma once
// The four recognisers of the received text, in the order AddChar runs
// them around the insertion of a piece: master-call recognition and the
// word end before it, the exchange trigger after it.
#include "sidecar/digital/detection.h"
#include "sidecar/digital/exchange.h"

namespace tev::digital {

class Recognisers {
public:
    MasterCalls &master() { return m_master; }
    const MasterCalls &master() const { return m_master; }

    // Before `piece` (its line ends already CR LF) is added; only while not
    // transmitting, with more than 20 characters received and no QTC reception.
    Detected before(ReceivedText &text, const QString &piece, const DetectionContext &context);
    // After it was added (the same conditions), with automatic exchange detection on.
    Detected after(const ReceivedText &text, qsizetype addedLength, const DetectionContext &context);
    // A clicked word that is no callsign, in its punctuation-keeping form.
    static Detected clickedExchange(const QString &word, const DetectionContext &context);

private:
    MasterCalls m_master;
    int m_gap = 0;
    ExchangeTrigger m_trigger;
};

} // namespace tev::digital
