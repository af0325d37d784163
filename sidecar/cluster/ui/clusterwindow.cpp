/*
 * Builds the cluster window and drives it: a filter area, a tab bar over three stacked pages (TNC,
 * telnet, station network), each with its boxes, buttons and colour list, and a row of eight macro
 * buttons. The constructor builds the widgets first. Then openState restores the place and the
 * settings and clears the keys the host reads. connectHub routes the hub's listed lines into the
 * lists and opens the network. updateFilters copies the boxes into the processor's Filters on
 * every toggle. Lines typed or sent by macro go to the hub by the current tab, and a clicked line
 * is written to its source's profile key. Closing saves the place and the origin boxes, then
 * closes the TNC port and the telnet link.
 */
#include "sidecar/cluster/ui/clusterwindow.h"

#include "common/errors.h"
#include "common/folders.h"
#include "common/keys/lastsetup.h"
#include "common/keys/network.h"
#include "common/keys/prtnc.h"
#include "common/keys/setup.h"
#include "common/keys/tones.h"
#include "common/messagebox.h"
#include "common/platform/host.h"
#include "common/platform/ports.h"
#include "common/profile.h"
#include "common/textlines.h"
#include "common/ui/colourlist.h"
#include "common/ui/windowplace.h"
#include "common/utilities.h"
#include "sidecar/cluster/ui/macrosetup.h"
#include "sidecar/core/stationwindows.h"
#include "sidecar/core/statusmessages.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace tev {

namespace {

// Same order as m_origins and kOriginCaptions: index 0 is the own-DXCC box, 1 to 6 the continents,
// so one loop index serves the box, its caption and its profile key.
const NumberKey kOriginKeys[7] = {keys::prtnc::SPOTFROM_OWN_DXCC, keys::prtnc::SPOTFROM_EU, keys::prtnc::SPOTFROM_NA,
                                   keys::prtnc::SPOTFROM_SA,       keys::prtnc::SPOTFROM_AS, keys::prtnc::SPOTFROM_OC,
                                   keys::prtnc::SPOTFROM_AF};
// Entry 0 is never read, because the own-DXCC box takes its caption from text(342) instead.
const char *const kOriginCaptions[7] = {nullptr, "EU", "NA", "SA", "AS", "OC", "AF"};
// Indexed by source minus one (Tnc 1 gives 0, Network 3 gives 2), as lineClicked does.
const TextKey kSelectedKeys[3] = {keys::prtnc::SELECTED_TNC_PRSPOT, keys::prtnc::SELECTED_TELNET_PRSPOT,
                                   keys::prtnc::SELECTED_NET_PRSPOT};

// One set of keys for both restoreWindowPlace in openState and saveWindowPlace in closeEvent, so
// the place is read back from where it was saved.
WindowPlaceKeys placeKeys() { return {keys::lastsetup::PRCHECK, {}, true, QRect(0, 0, 8000, 5000)}; }

// "70" gives "70cm" and every other band gives band plus "m", e.g. "20" gives "20m". openState
// also uses these captions to match the host's bands.
QString boxName(const char *band)
{
    return QLatin1String(band) == u"70" ? QStringLiteral("70cm") : QLatin1String(band) + QStringLiteral("m");
}

// An editable combo box whose Enter runs a handler with its text.
QComboBox *sendBox(QWidget *parent, const char *name, std::function<void(const QString &)> onEnter)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setEditable(true);
    // NoInsert keeps entered text out of the drop-down, so the list holds only the commands loaded
    // in openState.
    box->setInsertPolicy(QComboBox::NoInsert);
    // The lambda reads currentText at Enter time, so the handler gets what is typed, not a value
    // captured at creation.
    QObject::connect(box->lineEdit(), &QLineEdit::returnPressed, box, [box, onEnter] { onEnter(box->currentText()); });
    return box;
}

} // namespace

ClusterWindow::ClusterWindow(StationWindows &ui, QWidget *parent)
    : QWidget(parent, Qt::Window), m_ui(ui), m_station(ui.station), m_hub(ui.station)
{
    setObjectName(QStringLiteral("PR_Form"));
    setWindowTitle(ui.station.host.titlePrefix + QStringLiteral("DX Cluster TevLog"));
    const Profile &p = ui.station.profile;
    // A first size only; openState replaces it with the saved place.
    resize(590, 314);   // 8850 by 4710 twips

    buildFilterRows();
    buildPages();
    QHBoxLayout *macros = buildMacroButtons();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(m_filterRows);
    layout->addWidget(m_tabs);
    layout->addWidget(m_pages, 1);
    layout->addLayout(macros);

    // Setting the boxes in openState fires toggled, so updateFilters already runs from inside this
    // call.
    openState();
    connectHub();
    // Run once more after connectHub has unchecked the network box, so the hub gets the final
    // switch state and the filters are pushed even where no setChecked changed anything.
    updateFilters();
    // Starts on the TNC tab, which also writes ACTIVEPORT 1.
    selectTab(1);
    // Our own convenience for a station that always uses the same node:
    // connect to the last cluster at once, and log in with the own call.
    if (p.read(keys::prtnc::TELNET_AUTOCONNECT) == 1) {
        selectTab(cluster::Telnet);
        // Deferred to the event loop so the connect runs after the constructor has returned and
        // the window is complete; the tab is switched first so the echo appears on the telnet
        // page.
        QTimer::singleShot(0, this, &ClusterWindow::Telnet_Connect_Toggle);
    }
    Host_To_Front(p);
}

ClusterWindow::~ClusterWindow() = default;

// The three filter rows: modes, the network switch and the bands; the spotters' origins.
void ClusterWindow::buildFilterRows()
{
    m_filterRows = new QWidget(this);
    auto *grid = new QGridLayout(m_filterRows);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setVerticalSpacing(0);
    // Every filter box calls updateFilters on toggle, so the processor's Filters always follow the
    // boxes.
    auto check = [this](const QString &caption, const char *name) {
        auto *box = new QCheckBox(caption, m_filterRows);
        box->setObjectName(QLatin1String(name));
        connect(box, &QCheckBox::toggled, this, &ClusterWindow::updateFilters);
        return box;
    };
    grid->addWidget(new QLabel(text(287) + u':', m_filterRows), 0, 0);
    m_ssb = check(QStringLiteral("SSB"), "SSB");
    m_cw = check(QStringLiteral("CW"), "CW");
    m_all = check(text(246), "Alle");
    grid->addWidget(m_ssb, 0, 1);
    grid->addWidget(m_cw, 0, 2);
    grid->addWidget(m_all, 0, 3);
    m_network = check(text(323), "Network");
    grid->addWidget(m_network, 1, 1, 1, 2);
    // Two rows of six bands in grid rows 0 and 1 from column 4. For example, "20" lands in row 0
    // column 6 as box "M20", and "70" in row 1 column 4 as "M70".
    const char *row1[6] = {"10", "15", "20", "40", "80", "160"}, *row2[6] = {"70", "2", "6", "12", "17", "30"};
    for (int i = 0; i < 6; ++i) {
        for (auto [row, band] : {std::pair{0, row1[i]}, std::pair{1, row2[i]}}) {
            QCheckBox *box = check(boxName(band), qPrintable(QStringLiteral("M%1").arg(QLatin1String(band))));
            // Keyed by the bare band number, the same keys updateFilters writes into
            // Filters::bands.
            m_bandBoxes[QLatin1String(band)] = box;
            grid->addWidget(box, row, 4 + i);
        }
    }
    grid->addWidget(new QLabel(text(341), m_filterRows), 2, 0, 1, 3);
    for (int i = 0; i < 7; ++i) {
        // The origin boxes go in row 2 from column 3. Box 0 is named SpotOwnDXCC, the others
        // SpotFromEU through SpotFromAF.
        m_origins[std::size_t(i)] = check(i == 0 ? text(342) : QLatin1String(kOriginCaptions[i]),
                                          i == 0 ? "SpotOwnDXCC" : qPrintable(QStringLiteral("SpotFrom%1").arg(QLatin1String(kOriginCaptions[i]))));
        grid->addWidget(m_origins[std::size_t(i)], 2, 3 + i);
    }
}

// The tabs: command box, send box, port button, clear button, list.
void ClusterWindow::buildPages()
{
    m_tabs = new QTabBar(this);
    for (const char *t : {"TNC", "Telnet", "Network"})
        m_tabs->addTab(QLatin1String(t));
    m_pages = new QStackedWidget(this);
    // list is a reference into m_lists, so the page fills the window's own slot. The clear lambda
    // captures that reference, which stays valid as long as the window.
    auto page = [this](ColourList *&list, QWidget *command, QComboBox *send, QPushButton *port, int source) {
        auto *w = new QWidget(m_pages);
        auto *v = new QVBoxLayout(w);
        v->setContentsMargins(0, 0, 0, 0);
        auto *row = new QHBoxLayout;
        if (command)
            row->addWidget(command, 30);
        row->addWidget(send, 25);
        if (port)
            row->addWidget(port, 15);
        auto *clear = new QPushButton(QStringLiteral("E"), w);
        clear->setMaximumWidth(28);
        row->addWidget(clear);
        auto *compact = new QPushButton(QStringLiteral("<>"), w);
        compact->setObjectName(QStringLiteral("AnsichtKleiner"));
        compact->setMaximumWidth(28);
        connect(compact, &QPushButton::clicked, this, [this] { m_filterRows->setVisible(!m_filterRows->isVisible()); });
        row->addWidget(compact);
        v->addLayout(row);
        list = new ColourList(w);
        v->addWidget(list, 1);
        connect(clear, &QPushButton::clicked, this, [this, source, &list] {
            // The network list is cleared only while the profile's network ENABLED key is nonzero;
            // the TNC and telnet lists are always cleared.
            if (source != cluster::Network || m_station.profile.read(keys::network::ENABLED) != 0)
                list->clearList();
            Host_To_Front(m_station.profile);
        });
        connect(list, &ColourList::lineClicked, this, [this, source](int, const QString &line) { lineClicked(source, line); });
        m_pages->addWidget(w);
    };
    m_tncCommand = sendBox(this, "TNCCommand", [this](const QString &t) {
        m_hub.tncCommand(t);
        Host_To_Front(m_station.profile);
    });
    m_tncSend = sendBox(this, "TNCSend", [this](const QString &t) {
        m_hub.sendTnc(t);
        Host_To_Front(m_station.profile);
    });
    m_tncPort = new QPushButton(QStringLiteral("Port open"), this);
    m_tncPort->setObjectName(QStringLiteral("TNCPort"));
    // The caption changes to "Port close" only in the opened handler in connectHub, and back to
    // "Port open" in TNC_Port_Close.
    connect(m_tncPort, &QPushButton::clicked, this, [this] { m_hub.tnc().isOpen() ? TNC_Port_Close() : TNC_Port_Open(); });
    // Enter here does nothing; its text is the host entry that Telnet_Connect_Toggle reads and
    // parses.
    m_telnetCommand = sendBox(this, "TelnetCommand", [](const QString &) {});
    m_telnetSend = sendBox(this, "TelnetSend", [this](const QString &t) { sendTelnet(t); });
    m_telnetPort = new QPushButton(QStringLiteral("Connect"), this);
    m_telnetPort->setObjectName(QStringLiteral("TelnetPort"));
    connect(m_telnetPort, &QPushButton::clicked, this, &ClusterWindow::Telnet_Connect_Toggle);
    m_netSend = sendBox(this, "NetSend", [this](const QString &t) {
        m_hub.sendNetworkText(t);
        Host_To_Front(m_station.profile);
    });
    // These pages must be added in tab order, so that a tab index is also the page index, and the
    // source is that index plus one.
    page(m_lists[0], m_tncCommand, m_tncSend, m_tncPort, cluster::Tnc);
    page(m_lists[1], m_telnetCommand, m_telnetSend, m_telnetPort, cluster::Telnet);
    page(m_lists[2], nullptr, m_netSend, nullptr, cluster::Network);
    // Converts the zero-based tab index to the source number that selectTab takes.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) { selectTab(index + 1); });
}

// The eight macro buttons and the setup button.
QHBoxLayout *ClusterWindow::buildMacroButtons()
{
    auto *macros = new QHBoxLayout;
    for (int n = 1; n <= 8; ++n) {
        auto *b = new QPushButton(this);
        b->setObjectName(QStringLiteral("F%1").arg(n));
        m_macros[std::size_t(n - 1)] = b;
        connect(b, &QPushButton::clicked, this, [this, n] {
            // The command is read when the button is clicked, so edits saved in the macro setup
            // apply without rebuilding. Button 1 falls back to "sh/dx", button 8 to the own call,
            // and the rest to nothing, the same as setMacroCaptions and MacroSetup.
            const QString fallback = n == 1 ? QStringLiteral("sh/dx") : n == 8 ? m_station.settings.callsign : QString();
            PR_Macro_Send(m_station.profile.read(keys::prtnc::SECTION, keys::prtnc::BUTTON_n_COMMAND.name(n), fallback));
        });
        macros->addWidget(b, 1);
    }
    auto *setup = new QPushButton(QStringLiteral("Setup"), this);
    setup->setObjectName(QStringLiteral("FSetup"));
    // PR_FSetup is the MacroSetup window registered in installClusterWindow.
    connect(setup, &QPushButton::clicked, this, [this] { m_ui.windows.open(u"PR_FSetup"); });
    macros->addWidget(setup, 2);

    return macros;
}

// Opening: the place, the settings, the keys for the host, the filters as
// the contest has them, the boxes' lists.
void ClusterWindow::openState()
{
    const Profile &p = m_station.profile;
    restoreWindowPlace(this, p, placeKeys());
    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry() : QRect();
    // A restored height under 1000 twips is treated as unusable and replaced with half the primary
    // screen's available height. For example, at 15 twips per pixel the threshold is about 66
    // pixels.
    if (height() < 1000 / tev::twipsPerPixel(this) && screen.isValid())
        resize(width(), screen.height() / 2);
    // The tone settings are copied into the filters here; updateFilters never touches these two
    // fields.
    m_hub.processor().filters.dxTone = p.read(keys::tones::DXTONE);
    m_hub.processor().filters.dxSound = p.read(keys::tones::DXSOUND);
    setMacroCaptions();
    p.write(keys::prtnc::ACTIVEPORT, u"1");
    // Cleared at each opening, so the host reads no line selected or multiplier found before this
    // window opened.
    for (const TextKey &key : {keys::prtnc::SELECTED_TNC_PRSPOT, keys::prtnc::SELECTED_TELNET_PRSPOT,
                               keys::prtnc::LAST_TNC_MULTI, keys::prtnc::LAST_TELNET_MULTI})
        p.write(key, u"");
    p.write(keys::prtnc::MAKEDXSPOT, u"0");
    p.write(keys::prtnc::DXSPOTSEND, u"");

    // ALL is checked first; updateFilters then disables the band and mode boxes while still
    // storing what openState sets in them.
    m_all->setChecked(true);
    // Each band box is checked when its caption occurs in the host's band string; for example, a
    // host band "20m" checks M20.
    const QString contestBands = u' ' + m_station.host.band + u' ';
    for (auto &[band, box] : m_bandBoxes)
        box->setChecked(contestBands.contains(boxName(qPrintable(band))));
    // The mode boxes follow the ending of the host's fkSection: a section ending in "CW" checks
    // CW, one ending in "SSB" checks SSB.
    m_cw->setChecked(m_station.host.fkSection.endsWith(u"CW"));
    m_ssb->setChecked(m_station.host.fkSection.endsWith(u"SSB"));
    for (int i = 0; i < 7; ++i)
        m_origins[std::size_t(i)]->setChecked(p.read(kOriginKeys[i]) != 0);

    // Up to 50 numbered entries, empty ones skipped. COMMAND_n fills all three send boxes, and
    // TALKTNC_n fills only the TNC command box.
    for (int i = 1; i <= 50; ++i) {
        const QString command = p.read(keys::prtnc::COMMAND_n, i);
        if (!command.isEmpty())
            for (QComboBox *box : {m_tncSend, m_telnetSend, m_netSend})
                box->addItem(command);
        const QString talk = p.read(keys::prtnc::TALKTNC_n, i);
        if (!talk.isEmpty())
            m_tncCommand->addItem(talk);
    }
    m_tncCommand->setEditText(QStringLiteral("TNC Command"));
    m_telnetCommand->addItem(QStringLiteral("Telnet Command"));
    // After a caption item, the host entries read from telnet.txt. The edit text is then set to
    // LAST_TELNET_CLUSTER, which Telnet_Connect_Toggle writes on each connect.
    m_telnetCommand->addItems(cluster::readHostList(m_station.folders.resolve(u"telnet.txt")));
    m_telnetCommand->setEditText(p.read(keys::prtnc::LAST_TELNET_CLUSTER));
}

// What the hub lists and what its transports say.
void ClusterWindow::connectHub()
{
    connect(&m_hub, &cluster::ClusterHub::listed, this, [this](int source, const QString &line) {
        // Sources 1 to 3 map to list slots 0 to 2; any other source is dropped.
        if (source >= 1 && source <= 3)
            m_lists[std::size_t(source - 1)]->addItem(line);
    });

    // The station network at opening.
    m_network->setChecked(false);
    // If the station network cannot open, its box and send box are disabled, so updateFilters
    // keeps passing an unchecked network switch.
    if (!m_hub.openNetwork()) {
        m_network->setEnabled(false);
        m_netSend->setEnabled(false);
    }
    m_hub.start();

    connect(&m_hub.telnet(), &cluster::TelnetLink::ended, this, [this] {
        // Acts only while the button still says Disconnect. A disconnect made through
        // Telnet_Connect_Toggle has already reset it, so that close is not echoed twice.
        if (m_telnetPort->text() == u"Disconnect")
            telnetClosed();
    });
    cluster::TncLink &tnc = m_hub.tnc();
    connect(&tnc, &cluster::TncLink::status, this, [this](const QString &text) { statusShow(m_ui, text); });
    connect(&tnc, &cluster::TncLink::opened, this, [this] {
        const PortSettings &line = m_hub.tnc().line();
        // Baud, parity, data bits and stop bits joined by commas, echoed with the COM number on
        // the TNC page.
        const QString settings = QStringLiteral("%1,%2,%3,%4").arg(line.baud).arg(line.parity).arg(line.dataBits).arg(line.stopBits);
        m_tncPort->setText(QStringLiteral("Port close"));
        echo(QStringLiteral("Port:  COM%1,  Setup: %2").arg(platform::comPortNumber(line.port)).arg(settings), cluster::Tnc);
    });
}


// Public so that MacroSetup's saved signal can refresh the captions; it reads BUTTON_n_TEXT with
// the same fallbacks used for the commands.
void ClusterWindow::setMacroCaptions()
{
    for (int n = 1; n <= 8; ++n) {
        const QString fallback = n == 1 ? QStringLiteral("sh/dx") : n == 8 ? m_station.settings.callsign : QString();
        m_macros[std::size_t(n - 1)]->setText(m_station.profile.read(keys::prtnc::SECTION, keys::prtnc::BUTTON_n_TEXT.name(n), fallback));
    }
}

void ClusterWindow::updateFilters()
{
    cluster::Filters &f = m_hub.processor().filters;
    f.all = m_all->isChecked();
    f.cw = m_cw->isChecked();
    f.ssb = m_ssb->isChecked();
    for (const auto &[band, box] : m_bandBoxes) {
        f.bands[band] = box->isChecked();
        // With ALL on, the band and mode boxes are greyed out, but their states are still copied,
        // so they apply again once ALL is cleared.
        box->setEnabled(!f.all);
    }
    m_cw->setEnabled(!f.all);
    m_ssb->setEnabled(!f.all);
    // m_origins starts as nulls, so this guard skips the origin fields for any toggle that fires
    // before those boxes exist.
    if (m_origins[0]) {
        f.ownDxcc = m_origins[0]->isChecked();
        f.eu = m_origins[1]->isChecked();
        f.na = m_origins[2]->isChecked();
        f.sa = m_origins[3]->isChecked();
        f.as = m_origins[4]->isChecked();
        f.oc = m_origins[5]->isChecked();
        f.af = m_origins[6]->isChecked();
    }
    m_hub.setNetworkSwitch(m_network->isChecked());
}

// Keeps the tab, the page, the processor's selectedTab and ACTIVEPORT in step. Setting the tab
// fires currentChanged, which calls back here with the same source; that second setCurrentIndex
// changes nothing and emits nothing, so it stops there.
void ClusterWindow::selectTab(int source)
{
    m_tabs->setCurrentIndex(source - 1);
    m_pages->setCurrentIndex(source - 1);
    m_hub.processor().filters.selectedTab = source;
    m_station.profile.write(keys::prtnc::ACTIVEPORT, QString::number(source));
}

void ClusterWindow::Telnet_Connect_Toggle()
{
    const Profile &p = m_station.profile;
    // The button caption is the connection state: "Connect" means not connected.
    if (m_telnetPort->text() == u"Connect") {
        guarded(ErrorStyle::OneLine, u"Telnet_Connect_Toggle", Where::form(QStringLiteral("PR_Form")), [&] {
            const QString entry = m_telnetCommand->currentText();
            // The entry is saved before parsing, so even an entry that fails to parse or connect
            // is shown again next time.
            p.write(keys::prtnc::LAST_TELNET_CLUSTER, entry);
            const auto host = cluster::parseHostEntry(entry);
            // An unparsable entry or a refused connect returns quietly, leaving the button on
            // Connect and the host box enabled.
            if (!host || !m_hub.telnet().connectTo(*host))
                return;
            echo(QStringLiteral("Connect: %1|%2|%3|%4").arg(host->name, host->second, host->host).arg(host->port), cluster::Telnet);
            m_telnetPort->setText(QStringLiteral("Disconnect"));
            m_telnetCommand->setEnabled(false);
        });
    } else {
        echo(u' ' + text(343) + u' ', cluster::Telnet);
        cluster::TelnetLink &telnet = m_hub.telnet();
        // When connected, sends QUIT followed by the send box's current text; then the link is
        // aborted and the controls reset, whether or not it was connected.
        if (telnet.connected()) {
            telnet.sendLine(QStringLiteral("QUIT"));
            telnet.sendLine(m_telnetSend->currentText());
        }
        Wait_Ms(5000);
        telnet.abort();
        telnetClosed();
    }
    Host_To_Front(p);
}

void ClusterWindow::telnetClosed()
{
    echo(text(329), cluster::Telnet);
    m_telnetPort->setText(QStringLiteral("Connect"));
    m_telnetCommand->setEnabled(true);
}

void ClusterWindow::sendTelnet(const QString &t)
{
    if (m_hub.telnet().idle())
        return;
    // The hub returns true when the sent line ended the session, and only then are the controls
    // reset; nothing is sent while the link is idle.
    if (m_hub.sendTelnet(t))   // QUIT
        telnetClosed();
    Host_To_Front(m_station.profile);
}

void ClusterWindow::PR_Macro_Send(const QString &t)
{
    guarded(ErrorStyle::OneLine, u"PR_Macro_Send", Where::form(QStringLiteral("PR_Form")), [&] {
        // Goes by the tab shown, not by selectedTab; the default also covers the network tab.
        switch (m_tabs->currentIndex() + 1) {
        case cluster::Tnc:
            m_hub.sendTnc(t);
            break;
        case cluster::Telnet:
            sendTelnet(t);
            break;
        default:
            m_hub.sendNetworkText(t);
        }
    });
    Host_To_Front(m_station.profile);
}

void ClusterWindow::TNC_Port_Open()
{
    statusShow(m_ui, QStringLiteral("Paket Radio Initialisation"));
    // Only failure is reported here; on success the button caption changes through the opened
    // signal.
    if (m_hub.tnc().open() == cluster::TncLink::Opening::Failed) {
        BoxRequest box;
        box.text = text(328);
        Message_Box(box);
    }
    statusHide(m_ui);
}

void ClusterWindow::TNC_Port_Close()
{
    statusShow(m_ui, QStringLiteral("Packet Radio DE-Initialisation"));
    // The caption is reset only if the port was open; the MS window is closed either way.
    if (m_hub.tnc().isOpen()) {
        m_hub.tnc().close();
        m_tncPort->setText(QStringLiteral("Port open"));
    }
    m_ui.windows.close(u"MS");
}

void ClusterWindow::lineClicked(int source, const QString &line)
{
    guarded(ErrorStyle::OneLine, u"List_MouseDown", Where::form(QStringLiteral("PR_Form")), [&] {
        // Stores the line without its colour code, with a SHOW/DX line rewritten as a "DX de"
        // line, under the key of the source whose list was clicked.
        m_station.profile.write(kSelectedKeys[source - 1], cluster::selectedSpotLine(line));
    });
    Host_To_Front(m_station.profile);
}

void ClusterWindow::closeEvent(QCloseEvent *event)
{
    const Profile &p = m_station.profile;
    saveWindowPlace(this, p, placeKeys());
    // PRCHECKON 0 makes the command window's Window_Switch_Off treat PR_Form as switched off.
    p.write(keys::setup::PRCHECKON, u"0");
    for (int i = 0; i < 7; ++i)
        p.write(kOriginKeys[i], m_origins[std::size_t(i)]->isChecked() ? u"1" : u"0");
    TNC_Port_Close();
    if (!m_hub.telnet().idle())
        m_hub.telnet().abort();
    event->accept();
}

void installClusterWindow(StationWindows &ui)
{
    // Both windows are built on demand by the registry.
    ui.windows.registerWindow(QStringLiteral("PR_Form"), [&ui] { return new ClusterWindow(ui); });
    ui.windows.registerWindow(QStringLiteral("PR_FSetup"), [&ui] {
        auto *setup = new MacroSetup(ui);
        // The saved signal is tied only to a cluster window that exists when the setup opens; a
        // later cluster window reads the captions itself in openState.
        if (auto *cluster = qobject_cast<ClusterWindow *>(ui.windows.window(u"PR_Form")))
            QObject::connect(setup, &MacroSetup::saved, cluster, &ClusterWindow::setMacroCaptions);
        return setup;
    });
}

} // namespace tev
