#pragma once
// The host's current state, refreshed by every supervision tick and read by
// the tool windows between ticks.
#include <QString>

namespace tev {

class Profile;

struct HostState {
    QString lastBand;
    QString lastMode;
    double lastFrequency = 14.02;   // MHz
    QString logFile;
    QString fkSection = QStringLiteral("XXX");
    QString multiMethod, ex, band;  // contestsetup.ini, the current contest's section
    QString actualUtc;
    QString dxccSum;
    QString rxCall;
    int contestMode = 100;          // 100: no contest
    QString titlePrefix = QStringLiteral(" ");

    // Reads every value in the order the host expects; so2rMode follows NETWORK/SO2R.
    void refresh(const Profile &profile, bool &so2rMode);
};

} // namespace tev
