#pragma once
// The callsign evaluation (RufzeichenAuswerten): country, continent, zones,
// WPX prefix, call area, beam heading and distance of a callsign as heard or
// spotted. A hot path: every spot, band map redraw and mouse move ends here.
#include "sidecar/callsign/countrytable.h"

#include <QString>
#include <QStringView>

namespace tev {

struct CallsignInfo {
    QString DXCC, WPX, CQZone, ITUZone, Kontinent, WAE, CallArray, LaenderName, Nord, West, Beam, Distance;
};

// What the evaluation takes from the station and the contest.
struct EvaluationContext {
    int latitude = 49;      // own position in whole degrees, west positive
    int longitude = -12;
    bool kilometres = true; // SETUP/DISTANCE "KM", else miles
    QString multiMethod;    // the contest's MULTIMETHOD
    int contestMode = 100;
};

CallsignInfo evaluateCallsign(const CountryTable &table, const EvaluationContext &context, QStringView callsign);

// The steps on their own, for the windows and for tests.
void Special_Prefix_Rules(const CountryTable &table, QStringView callsign, CallsignInfo &info);
QString Call_Area_Prefix(QStringView callsign, QStringView dxcc, QStringView wpx, int contestMode);
void Beam_And_Distance(const EvaluationContext &context, CallsignInfo &info);

// Rounds half to even and writes a blank before a value that is not negative.
QString numberText(double value);

} // namespace tev
