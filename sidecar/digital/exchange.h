#pragma once
// The contest exchange in received text: the trigger that collects what
// follows a report, and the recognition of serial numbers, zones, states,
// names, times and years per contest, handed to the host as EXCHANGE1 to
// EXCHANGE3.
#include "sidecar/digital/detection.h"

#include <QString>
#include <QStringView>

#include <array>

namespace tev::digital {

// Exchange_Trigger: after each piece added to the received text. Returns
// the piece to recognise when a separator ends one.
class ExchangeTrigger {
public:
    std::optional<QString> added(const ReceivedText &text, qsizetype addedLength, const DetectionContext &context);
    bool armed() const { return m_armed; }

private:
    bool m_armed = false;
    qsizetype m_count = 0;   // characters since the report
};

// The cleaned exchange split into its six word slots.
using ExchangeWords = std::array<QString, 6>;

// Contest_Exchange_Recognise: the writes for the host (EXCHANGE1..3) and,
// for a clicked word that names no state, the message to show.
void Contest_Exchange_Recognise(const QString &text, bool clicked, const DetectionContext &context, Detected &out);

// The word slots of a piece, after the cleaning of the contest's rules.
ExchangeWords exchangeWords(const QString &text, const DetectionContext &context);

// State_File_Name: the state list named in the contest's EX for a country.
QString State_File_Name(const QString &ex, const QString &country);

// Whether RXDXCC is one of the contest's DXCCSUM countries ("W" counts as "K").
bool inCountryList(const DetectionContext &context);

} // namespace tev::digital
