#pragma once
// The host's job of turning a country list in the common "cty.dat" layout
// into the eight country files in Temp.
#include "sidecar/callsign/countrytable.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace hostsim {

// Parses cty.dat: one entry per alias in file order. Entity lines give
// name, CQ zone, ITU zone, continent, latitude, longitude (west positive)
// and primary prefix ("*" marks WAE-only entities, kept under their own
// prefix); "=" aliases are whole callsigns; (cq) [itu] <lat/long> {cont}
// override that alias only. Returns false with an error text on bad input,
// a file cut inside an entity and a file without a single entry. A line of
// an alias list with bytes no alias has (binary junk) is left out whole, an
// alias that is not letters, digits and "/" once its overrides are off is
// left out, and both are named in rejected.
bool parseCtyDat(const QByteArray &text, std::vector<tev::CountryEntry> &entries, QString &error,
                 QStringList *rejected = nullptr);

// Debian's copies (package hamradio-files).
inline const QString kDebianCtyDat = QStringLiteral("/usr/share/hamradio-files/cty.dat");
inline const QString kDebianMasterScp = QStringLiteral("/usr/share/hamradio-files/MASTER.SCP");

// The table a cty.dat gives (empty when it cannot be read or parsed).
tev::CountryTable countryTableFromCtyDat(const QString &path);
// The calls of a master call list (MASTER.SCP: one call a line, "#" comments).
QStringList masterCalls(const QString &path);

// The eight files' bytes (CR LF, Windows-1252), in tev::kCountryFiles order.
std::array<QByteArray, 8> countryFileBytes(const std::vector<tev::CountryEntry> &entries);
// Writes the eight files into tempPath.
bool writeCountryFiles(const QString &tempPath, const std::vector<tev::CountryEntry> &entries, QString &error);

} // namespace hostsim
