#pragma once
// The callsign evaluation before it was made fast, as a reference for tests.
#include "sidecar/callsign/countrytable.h"
#include "sidecar/callsign/evaluation.h"

#include <QString>
#include <QStringView>

namespace tev::reference {

void evaluateCallsign(const CountryTable &table, const EvaluationContext &context, QStringView callsign,
                      CallsignInfo &info);

} // namespace tev::reference
