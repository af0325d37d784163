/*
 * Evaluates the callsigns given on the command line and prints one table row for each. It builds
 * the folders, profile and station from the arguments and loads the settings, host state, country
 * files and call files once. For each call it then runs the evaluation, asks which multipliers the
 * call would still give and looks up its worked status.
 */
#include "evaluatecli.h"

#include "countrytable.h"
#include "evaluation.h"
#include "folders.h"
#include "multipliers.h"
#include "profile.h"
#include "station.h"
#include "utilities.h"
#include "worked.h"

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
    const MultiplierContext context = multiplierContext(station);
    // Every call is judged on the one band the host last used.
    const QString band = station.host.lastBand;

    std::printf("%-12s %-6s %-24s %-4s %-3s %-3s %-6s %-6s %6s %9s %-7s %s\n", "call", "DXCC", "country", "cont",
                "CQ", "ITU", "WPX", "area", "beam", "distance", "worked", "needed on this band");
    // The calls are the arguments after --evaluate: for "prog --evaluate DL1ABC K1XX" the index is
    // 1 and the loop starts at 2.
    const qsizetype first = arguments.indexOf(QStringLiteral("--evaluate")) + 1;
    for (qsizetype i = first; i < arguments.size(); ++i) {
        const QString call = arguments[i].toUpper();
        // RufzeichenAuswerten fills station.callsignInfo, which the next call overwrites, so the
        // row is built from it within this same pass.
        RufzeichenAuswerten(station, call);
        const CallsignInfo &info = station.callsignInfo;
        const SpotValues v = SpotValues::of(call, band, info);
        QStringList needed;
        // A multiplier method that cannot be evaluated puts its error text into the last column,
        // so the row is still printed.
        try {
            const NeededMultipliers n = neededMultipliers(context, v);
            for (const auto &[is, name] : {std::pair{n.country, "country"}, std::pair{n.zone, "zone"},
                                           std::pair{n.prefix, "prefix"}, std::pair{n.callArea, "call area"},
                                           std::pair{n.wae, "WAE"}})
                if (is)
                    needed << QLatin1String(name);
        } catch (const AppError &e) {   // the method "WPX" without its .wpx file
            needed << QString::fromStdString(e.what());
        }
        // The worked status indexes these labels, from 0 for no log up to 3 for a dupe.
        static const char *kStatus[] = {"no log", "new", "other", "dupe"};
        std::printf("%-12s %-6s %-24s %-4s %-3s %-3s %-6s %-6s %6s %9s %-7s %s\n", qPrintable(call),
                    qPrintable(info.DXCC), qPrintable(info.LaenderName.left(24)), qPrintable(info.Kontinent),
                    qPrintable(info.CQZone), qPrintable(info.ITUZone), qPrintable(info.WPX), qPrintable(info.CallArray),
                    info.Beam.toLocal8Bit().constData(), qPrintable(info.Distance),
                    kStatus[Call_Worked_Status(station, call, band)], qPrintable(needed.join(u", ")));
    }
    return 0;
}

} // namespace tev
