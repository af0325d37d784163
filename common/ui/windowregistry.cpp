/*
 * Keeps one Entry per window name: a factory and a guarded pointer for tool windows, or open and
 * close hooks for hidden ones. open() builds the widget on first use and marks it delete-on-close.
 * isOpen() and close() consult the hidden hooks first when they exist. Close_All_Windows runs the
 * shutdown hooks, then closes each open window in kCloseAllOrder.
 */
#include "common/ui/windowregistry.h"

#include <array>

namespace tev {

const std::array<const char16_t *, 33> kCloseAllOrder{
    u"ADIFComment", u"BandMap",   u"BandMap2",        u"BandMap3",        u"BandMapSetup1",  u"CallArrayCheck",
    u"CallCheck",   u"ConDef",    u"CallKom",         u"Dialog",          u"DummyForm1",     u"DummyForm2",
    u"DummyFormMMTTY", u"DummyFormMMTTY2", u"DXCCCheck", u"eqsl",          u"MultiListCheck", u"MultiWin",
    u"MultiWinSetup", u"NetTalk", u"PR_Form",         u"PR_FSetup",       u"Tevdigi",        u"TevdigiSetup",
    u"TevdigiModemTerminal", u"SpotAnzeige", u"StateCheck", u"TRXDialog", u"TRXFilterControl", u"TRXForm",
    u"TRXSetup",    u"ZoneCheck", u"MS"};

void WindowRegistry::registerWindow(const QString &name, Factory create)
{
    // operator[] creates the entry when needed. Registering the same name again replaces the
    // factory and keeps any hidden hooks.
    m_entries[name].create = std::move(create);
}

void WindowRegistry::registerHidden(const QString &name, std::function<bool()> isOpen, std::function<void()> close)
{
    Entry &e = m_entries[name];
    e.hiddenOpen = std::move(isOpen);
    e.hiddenClose = std::move(close);
}

const WindowRegistry::Entry *WindowRegistry::find(QStringView name) const
{
    const auto it = m_entries.find(name);
    return it == m_entries.end() ? nullptr : &it->second;
}

WindowRegistry::Entry *WindowRegistry::find(QStringView name)
{
    const auto it = m_entries.find(name);
    return it == m_entries.end() ? nullptr : &it->second;
}

bool WindowRegistry::knows(QStringView name) const { return find(name) != nullptr; }

bool WindowRegistry::open(QStringView name)
{
    Entry *e = find(name);
    if (!e || !e->create)
        return false;
    // The factory may run a nested event loop; a second open() of the same name meanwhile returns
    // true without building a second window.
    if (e->creating)   // asked again while it loads: it opens once
        return true;
    if (!e->widget) {
        e->creating = true;
        QWidget *w = e->create();
        e->creating = false;
        e->widget = w;
        if (!e->widget)
            return false;
        // Deleting on close nulls the QPointer, so a later open() builds a fresh window.
        e->widget->setAttribute(Qt::WA_DeleteOnClose);
    }
    e->widget->show();
    return true;
}

bool WindowRegistry::isOpen(QStringView name) const
{
    const Entry *e = find(name);
    if (!e)
        return false;
    if (e->hiddenOpen)
        return e->hiddenOpen();
    return !e->widget.isNull();
}

void WindowRegistry::close(QStringView name)
{
    Entry *e = find(name);
    if (!e)
        return;
    if (e->hiddenClose) {
        // The close hook runs when the window reports itself open, or when there is no hook to
        // ask.
        if (!e->hiddenOpen || e->hiddenOpen())
            e->hiddenClose();
        return;
    }
    // Closed is closed: the widget itself goes when the event loop deletes it.
    if (e->widget && e->widget->close())
        e->widget = nullptr;
}

QWidget *WindowRegistry::window(QStringView name) const
{
    const Entry *e = find(name);
    return e ? e->widget.data() : nullptr;
}

void Close_All_Windows(WindowRegistry &windows, const ShutdownHooks &hooks, bool &programEnding)
{
    if (hooks.clearMmvariInUse)
        hooks.clearMmvariInUse();
    if (hooks.closeMmtty && hooks.mmttyConnected && hooks.mmttyConnected())
        hooks.closeMmtty();
    // This is set before any window closes, so each close handler can see that the program is
    // ending.
    programEnding = true;
    for (const char16_t *name : kCloseAllOrder)
        if (windows.isOpen(QStringView(name)))
            windows.close(QStringView(name));
}

} // namespace tev
