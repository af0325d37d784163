#pragma once
// StationWindows — Responsibilities: what only the windows and the
// composition root share, beside the station's logic context: the tool
// windows by name, the shutdown hooks, the procedures hung on host commands,
// the process flags of the supervision, and the transceiver link, which it
// owns so that the link never outlives the station it reads.
// Collaborations: built by main after the Station it refers to (and so
// destroyed before it); every window gets it by reference.
#include "common/ui/windowregistry.h"
#include "sidecar/station/station.h"
#include "sidecar/station/tuner.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace tev {

class TrxLink;

struct StationWindows {
    explicit StationWindows(Station &station);
    ~StationWindows();
    StationWindows(const StationWindows &) = delete;
    StationWindows &operator=(const StationWindows &) = delete;

    Station &station;

    WindowRegistry windows;
    ShutdownHooks shutdownHooks;
    // Host commands that run a procedure rather than open a window, by code.
    std::map<int, std::function<void()>> commandActions;
    // Shows (true) or hides the MMTTY program's window with the host.
    std::function<void(bool)> mmttyVisible;

    // What is started once and kept for the life of the process (MMTTY), by object name.
    std::vector<std::unique_ptr<QObject>> processObjects;

    // The transceiver link (TRXForm), once installed; owned here, as a
    // QObject (its destructor is virtual): the link's folder builds on this
    // one, not this one on the link's.
    void ownLink(std::unique_ptr<QObject> object, TrxLink *link, Tuner *tuner)
    {
        m_linkObject = std::move(object);
        m_trx = link;
        m_linkTuner.link = tuner;
    }
    TrxLink *trx() const { return m_trx; }
    // What the windows ask of the radio: one object for the process's life,
    // which passes each request to the link once one is installed and
    // drops it before (or without a radio), so a window may keep it.
    Tuner &tuner() { return m_linkTuner; }

    bool Link_Running = false;
    bool Program_Ending = false;
    bool Host_Watch = false;
    int Host_Visibility = 1;

private:
    struct LinkTuner final : Tuner {
        Tuner *link = nullptr;
        void tune(const QString &frequency, int vfo) override
        {
            if (link)
                link->tune(frequency, vfo);
        }
        void pttAsWritten() override
        {
            if (link)
                link->pttAsWritten();
        }
        void clearRit() override
        {
            if (link)
                link->clearRit();
        }
    };
    std::unique_ptr<QObject> m_linkObject;
    TrxLink *m_trx = nullptr;
    LinkTuner m_linkTuner;
};

// MMTTYSichtbar: the MMTTY program's window shown or hidden with a window of
// ours (while a dialog is open, with the host's minimise); nothing while no
// MMTTY runs. Hiding it also brings the host to the front.
void MMTTYSichtbar(StationWindows &ui, bool visible);

// MMTTYSichtbar as a call a setup window can keep: it needs nothing else of these.
inline std::function<void(bool)> mmttyShade(StationWindows &ui)
{
    return [&ui](bool visible) { MMTTYSichtbar(ui, visible); };
}

} // namespace tev
