#pragma once
// SpotProcessor — Responsibilities: the one entry point of every line that
// reaches the cluster window (PR_Line_Process): the spotter-origin filter,
// storing "DX de" and SHOW/DX lines in the band files, the band and mode
// filter with the spot tone, the worked status and its colour code, the
// multiplier test with its suffix, the multiplier window's file, the
// LAST-*-MULTI keys, and the list the line goes to.
// Collaborations: the callsign evaluation, the worked list and the multiplier
// tests; the spot files; the window (through listAppend and playTone).
#include "sidecar/spots/spotfiles.h"

#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <functional>
#include <map>

namespace tev {

struct Station;

namespace cluster {

enum Source { Tnc = 1, Telnet = 2, Network = 3 };

// The cluster window's filter boxes.
struct Filters {
    bool all = true, cw = false, ssb = false;
    std::map<QString, bool> bands;   // "70", "2", ... "160": the M70 ... M160 boxes
    bool ownDxcc = true, eu = true, na = true, sa = true, as = true, oc = true, af = true;
    int dxTone = 0;                  // TONES/DXTONE
    QString dxSound;                 // TONES/DXSOUND, a file in Wav
    int selectedTab = 1;
};

bool isDxDeLine(QStringView line);
// A line of a node's SHOW/DX listing: frequency, call, date (13-Dec-2026),
// time (1201Z), then the comment and the spotter in <>, read by fields.
bool isShowDxLine(QStringView line);
// A "DX de" line in the fixed columns the band files and the host read. A
// node that writes a long spotter call ("DX de EA8/DF4UE-#:14025.0 ...")
// pushes the rest to the right: such a line is read by its fields (the
// colon after the spotter, the frequency, the call, the comment, the time)
// and set in the columns; the spotter keeps eight characters. A line in
// the columns already comes back as it is.
QString dxDeInColumns(const QString &line);
QString spotterCall(QStringView line);   // columns 7-16, upper-cased, without ":"

// Band and mode for the filter and the worked status: the frequency rounded
// to whole kHz, "20" outside every band, "CW" inside a CW segment.
struct BandMode {
    QString band, mode;
};
BandMode filterBandMode(double kHz);
// "20m", "02m" for 2 m, "70cm" for 70 cm.
QString contestBandName(QStringView band);
// A SHOW/DX answer line in the layout of a "DX de" line.
QString showDxAsDxDe(QStringView line);
// A node's text as list markup: its backslashes doubled, so that only our
// own codes colour a line.
QString markupText(const QString &text);
// What a click on a listed line hands the host: the line without its colour
// code, as the node sent it; a SHOW/DX line in the form of a "DX de" line.
QString selectedSpotLine(QStringView listed);
// hhmm of LASTSETUP/ACTUAL-UTC ("hh:mm").
QString utcStamp(QStringView actualUtc);

class SpotProcessor {
public:
    explicit SpotProcessor(Station &station);

    Filters filters;
    std::function<void(int source, const QString &line)> listAppend;
    std::function<void(const QString &wavFile)> playTone;
    // Each "DX de" spot that passes the spotter filter, as it arrives.
    std::function<void(const spots::Spot &spot)> spotArrived;

    void PR_Line_Process(QString line, int filterFlag, int source);
    // Whether a line passes the band and mode filter (no spot: a node's
    // other text, which passes only with ALL on); plays the spot tone.
    bool PR_Spot_filtern(const spots::Spot *spot, int source);
    int PR_Spot_Worked_Status(const spots::Spot &spot);
    void PR_Spot_Bandmap_Write(const spots::Spot &spot);
    void ShowDX_Spot_in_BandmapFile_schreiben(const QString &line);
    // A listed line (its colour code first) into the multiplier file.
    void PRSpotMulti_in_MultiFile_schreiben(const QString &listed);
    bool PR_Contest_Spot_Check() const;

private:
    bool spotterWanted(const spots::Spot &spot);
    // A line cut or filled to 70 columns and stamped with the host's time.
    QString stamped(const QString &line) const;

    Station &m_station;
    QString m_lastDxContinent;   // of the multiplier step's evaluation
    // The multiplier list's keys 1 to 100 as the file has them, current while
    // the file's revision is the one after our last write.
    struct MultiplierList {
        std::uint64_t revision = 0;
        std::array<QString, 102> values;
    } m_multipliers;
};

} // namespace cluster
} // namespace tev
