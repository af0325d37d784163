#pragma once
// Station — Responsibilities: what every part of sidecar shares: the program
// folders and profile, the tool windows by name, the process-wide flags, the
// host's state as the last supervision tick saw it, and the actions that the
// subsystems hang on host commands.
// Collaborations: built by main and passed by reference to every window, so a
// test can build one on a temporary folder.
#include "countrytable.h"
#include "evaluation.h"
#include "hoststate.h"
#include "worked.h"
#include "startsettings.h"
#include "windowregistry.h"

#include <functional>
#include <map>

namespace tev {

class ProgramFolders;
class Profile;
class TrxLink;

struct Station {
    Station(const ProgramFolders &folders, const Profile &profile) : folders(folders), profile(profile) {}

    const ProgramFolders &folders;
    const Profile &profile;

    WindowRegistry windows;
    ShutdownHooks shutdownHooks;
    // Host commands that run a procedure rather than open a window, by code.
    std::map<int, std::function<void()>> commandActions;
    // Shows (true) or hides the MMTTY program's window with the host.
    std::function<void(bool)> mmttyVisible;

    StartSettings settings;
    HostState host;

    CountryTable countries;      // loaded once at start-up
    CallsignInfo callsignInfo;   // the latest evaluation; read it at once
    CallList workedCalls;        // the host's .cal/.ban, reloaded when they change

    TrxLink *trx = nullptr;      // the transceiver link (TRXForm), once installed

    bool SO2R_Mode = false;
    bool Link_Running = false;
    bool Program_Ending = false;
    bool Host_Watch = false;
    int Host_Visibility = 1;
};

} // namespace tev
