#pragma once
// The host's job of turning a country list in the common "cty.dat" layout
// into the eight country files in Temp.
#include <QByteArray>
#include <QString>
#include <vector>

#include "countrytable.h"

namespace hostsim {

// Parses cty.dat: one entry per alias in file order. Entity lines give
// name, CQ zone, ITU zone, continent, latitude, longitude (west positive)
// and primary prefix ("*" marks WAE-only entities, kept under their own
// prefix); "=" aliases are whole callsigns; (cq) [itu] <lat/long> {cont}
// override that alias only. Returns false with an error text on bad input.
bool parseCtyDat(const QByteArray &text, std::vector<tev::CountryEntry> &entries, QString &error);

// Writes the eight files into tempPath (CR LF, Windows-1252).
bool writeCountryFiles(const QString &tempPath, const std::vector<tev::CountryEntry> &entries, QString &error);

} // namespace hostsim
