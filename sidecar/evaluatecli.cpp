/*
 * Evaluates callsigns for the command line. It loads the profile, settings, host state, country
 * files and call files into one Station, then prints a header and one fixed-width row for each
 * callsign after --evaluate. Each row combines the station's call evaluation, the SpotValues built
 * from it, the worked status on the host's last band, and the multipliers neededMultipliers finds
 * under the station's context.
 */
#include "sidecar/evaluatecli.h"

#include "common/folders.h"
#include "common/profile.h"
#include "common/utilities.h"
#include "sidecar/callsign/countrytable.h"
#include "sidecar/callsign/evaluation.h"
#include "sidecar/callsign/multipliers.h"
#include "sidecar/callsign/worked.h"
#include "sidecar/station/station.h"

#include <cstdio>

namespace tev {

int evaluateFromCommandLine(const QStringList &arguments)
{
    const ProgramFolders folders = ProgramFolders::fromArguments(arguments);
    const Profile profile(folders);
    Station station(folders, profile);
    station.settings = Start_Settings(profile);
    station.host.refresh(profile, station.SO2R_Mode);
    Country_Files_Load(station);
    Call_Files_Load(station);
    // Built after the country and call files are loaded, from the station as it then stands.
    const MultiplierContext context = multiplierContext(station);
    // Every call is judged on this one band, both for its worked status and for its needed
    // multipliers.
    const QString band = station.host.lastBand;

    std::printf("%-12s %-6s %-24s %-4s %-3s %-3s %-6s %-6s %6s %9s %-7s %s\n", "call", "DXCC", "country", "cont",
                "CQ", "ITU", "WPX", "area", "beam", "distance", "worked", "needed on this band");
    // indexOf gives -1 when --evaluate is absent, so first becomes 0 and every argument is taken
    // as a call.
    const qsizetype first = arguments.indexOf(QStringLiteral("--evaluate")) + 1;
    for (qsizetype i = first; i < arguments.size(); ++i) {
        // Upper-cased, so dl1abc is looked up as DL1ABC.
        const QString call = arguments[i].toUpper();
        const CallsignInfo info = RufzeichenAuswerten(station, call);
        const SpotValues v = SpotValues::of(call, band, info);
        QStringList needed;
        try {
            const NeededMultipliers n = neededMultipliers(context, v);
            // Each true flag adds its name in this fixed order, e.g. "country, zone".
            for (const auto &[is, name] : {std::pair{n.country, "country"}, std::pair{n.zone, "zone"},
                                           std::pair{n.prefix, "prefix"}, std::pair{n.callArea, "call area"},
                                           std::pair{n.wae, "WAE"}})
                if (is)
                    needed << QLatin1String(name);
        } catch (const AppError &e) {   // the method "WPX" without its .wpx file
            // The error's text takes the list's place in the last column.
            needed << QString::fromStdString(e.what());
        }
        // Indexed by Call_Worked_Status's result, which must lie in 0 to 3.
        static const char *kStatus[] = {"no log", "new", "other", "dupe"};
        // The widths match the header's so the columns line up; left(24) keeps a long country name
        // inside its column.
        std::printf("%-12s %-6s %-24s %-4s %-3s %-3s %-6s %-6s %6s %9s %-7s %s\n", qPrintable(call),
                    qPrintable(info.DXCC), qPrintable(info.LaenderName.left(24)), qPrintable(info.Kontinent),
                    qPrintable(info.CQZone), qPrintable(info.ITUZone), qPrintable(info.WPX), qPrintable(info.CallArray),
                    info.Beam.toLocal8Bit().constData(), qPrintable(info.Distance),
                    kStatus[Call_Worked_Status(station, call, band)], qPrintable(needed.join(u", ")));
    }
    // Always 0, whatever the calls evaluated to.
    return 0;
}

} // namespace tev
