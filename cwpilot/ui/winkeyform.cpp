/*
 * Builds the WinKeyer setup window from three row tables (text boxes, option buttons, check boxes)
 * and uses the same tables to move values between the controls, a keying::winkey::Settings value
 * and the profile's WINKEY section. Controls are only ever found again by object name, so each
 * table's name column must match the names given at construction. On opening, the stored settings
 * are shown over the window defaults. Apply checks the boxes and sends the settings to the keyer,
 * Save checks them and writes them to the profile, and the reset buttons refill the controls. The
 * cwdaemon switch alone writes to the profile the moment it changes.
 */
#include "cwpilot/ui/winkeyform.h"

#include "common/keys/cwptt.h"
#include "common/language.h"
#include "common/messagebox.h"
#include "common/profile.h"
#include "common/ui/windowplace.h"
#include "cwpilot/ui/keyerwindow.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tev {

namespace {

// The text boxes: name, caption, key, the member of the settings.
struct BoxRow {
    // name is the QLineEdit's object name and the handle box() looks it up by; key is the entry in
    // section WINKEY.
    const char *name, *caption, *key;
    // A pointer to member, so that one loop over kBoxes can read or write any of these Settings
    // fields.
    int keying::winkey::Settings::*value;
};
// The order here sets each box's place in its form layout; Eingabewerte_Pruefen passes the texts
// in this same order.
const BoxRow kBoxes[] = {
    {"MinPoti", "Min. WPM", "MINPOTI", &keying::winkey::Settings::minPot},
    {"MaxPoti", "Max. WPM", "MAXPOTI", &keying::winkey::Settings::maxPot},
    {"Weighting", "Weighting", "WEIGHTING", &keying::winkey::Settings::weighting},
    {"DitDah", "Dit/Dah Ratio", "DITDAHRATIO", &keying::winkey::Settings::ditDah},
    {"PTTLead", "PTT Lead [mSec]", "PTTLEAD", &keying::winkey::Settings::pttLead},
    {"PTTTail", "PTT Tail [mSec]", "PTTTAIL", &keying::winkey::Settings::pttTail},
    {"Farns", "Farns [WPM]", "FARNS", &keying::winkey::Settings::farns},
    {"KComp", "Key Comp. [mSec]", "KCOMP", &keying::winkey::Settings::kComp},
    {"Extension", "1st Extens. [mSec]", "EXTENSION", &keying::winkey::Settings::extension},
    {"PaddleSwitchpoint", "Paddle Switchpoi.", "PADDLESWITCHPOINT", &keying::winkey::Settings::paddleSwitchpoint},
    {"SideToneFrequency", "Sidetone Fre. 1-10", "SIDETONEFREQUENCY", &keying::winkey::Settings::sidetone},
};
// Option buttons: name, caption, the value of their key.
struct OptionRow {
    // The group a button belongs to is chosen by key; value is the number that key holds when this
    // button is the chosen one.
    const char *name, *caption, *key;
    int value;
};
// A button shows as checked when its key's stored number equals its value: a PIN5 of 2, for
// example, checks "Sidetone".
const OptionRow kOptions[] = {
    {"TevLog", "Software", "SPEEDCONTROL", 1}, {"Poti", "Potentiometer", "SPEEDCONTROL", 2},
    {"PTT", "PTT (default)", "PIN5", 1},       {"Sidetone", "Sidetone", "PIN5", 2},
    {"Key", "Key", "PIN5", 3},                 {"IambicA", "Iambic A", "KEYERMODE", 1},
    {"IambicB", "Iambic B", "KEYERMODE", 2},   {"Ultimatic", "Ultimatic", "KEYERMODE", 3},
    {"BugMode", "Bug Keyer", "KEYERMODE", 4},
};
// A check box is shown checked only for the stored value 1 and writes back 1 or 0.
struct CheckRow {
    const char *name, *caption, *key;
    int keying::winkey::Settings::*value;
};
const CheckRow kChecks[] = {
    {"PaddleWatchdog", "Paddle Watchdog", "PADDLEWATCHDOG", &keying::winkey::Settings::paddleWatchdog},
    {"PaddleSwap", "Paddle Swap", "PADDLESWAP", &keying::winkey::Settings::paddleSwap},
    {"AutoSpace", "Autospace", "AUTOSPACE", &keying::winkey::Settings::autospace},
    {"ContestSpacing", "Contest Spacing", "CONTESTSPACING", &keying::winkey::Settings::contestSpacing},
};

// Maps an option key to its Settings field; any key other than SPEEDCONTROL and PIN5 gives
// keyerMode.
int *optionValue(keying::winkey::Settings &s, const char *key)
{
    const QLatin1String k(key);
    return k == u"SPEEDCONTROL" ? &s.speedControl : k == u"PIN5" ? &s.pin5 : &s.keyerMode;
}

// The place keys for saveWindowPlace, under the WINKEY key.
WindowPlaceKeys placeKeys() { return {keys::winkey::WINKEY, {}, false, QRect(0, 0, 0, 0)}; }

} // namespace

WinKeyForm::WinKeyForm(KeyerWindow &keyer, const Profile &profile, bool winKeyerMode, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint), m_keyer(keyer), m_profile(profile),
      m_winKeyerMode(winKeyerMode)
{
    setObjectName(QStringLiteral("WinKeyForm"));
    setWindowTitle(QStringLiteral("WinKey Setup"));
    // Each group box is parented to the window, so Qt deletes it together with the window.
    auto group = [this](const char *title) {
        auto *g = new QGroupBox(QLatin1String(title), this);
        return g;
    };
    QGroupBox *speed = group("Speed Control"), *pot = group("Potentiometer Setup"), *keying = group("Keying Setup"),
              *pin5 = group("Pin 5 Config"), *mode = group("Keyer Mode"), *winKeyMode = group("WinKey Mode");
    auto *speedLayout = new QVBoxLayout(speed);
    auto *pin5Layout = new QVBoxLayout(pin5);
    auto *modeLayout = new QVBoxLayout(mode);
    // Qt makes radio buttons exclusive per parent widget, so giving each button its group's box as
    // parent keeps a single choice for each key.
    for (const OptionRow &o : kOptions) {
        // The same key test as optionValue, so a button and its Settings field always agree on the
        // group.
        QGroupBox *owner = QLatin1String(o.key) == u"SPEEDCONTROL" ? speed : QLatin1String(o.key) == u"PIN5" ? pin5 : mode;
        auto *button = new QRadioButton(QLatin1String(o.caption), owner);
        button->setObjectName(QLatin1String(o.name));
        (owner == speed ? speedLayout : owner == pin5 ? pin5Layout : modeLayout)->addWidget(button);
    }
    auto *potLayout = new QFormLayout(pot);
    auto *keyingLayout = new QFormLayout(keying);
    for (const BoxRow &b : kBoxes) {
        // The two pot-range boxes go to the Potentiometer group with room for 3 characters; every
        // other box goes to Keying Setup with room for 5.
        const bool inPot = QLatin1String(b.key) == u"MINPOTI" || QLatin1String(b.key) == u"MAXPOTI";
        auto *edit = new QLineEdit(inPot ? pot : keying);
        edit->setObjectName(QLatin1String(b.name));
        edit->setMaxLength(inPot ? 3 : 5);
        edit->setFixedWidth(48);
        (inPot ? potLayout : keyingLayout)->addRow(QLatin1String(b.caption), edit);
    }
    // The reset button sits below the Keying boxes and refills only them.
    auto *keyingReset = new QPushButton(QStringLiteral("Reset Keying Setup"), keying);
    keyingReset->setObjectName(QStringLiteral("KeyingReset"));
    keyingLayout->addRow(keyingReset);
    connect(keyingReset, &QPushButton::clicked, this, &WinKeyForm::resetKeying);
    auto *winKeyLayout = new QVBoxLayout(winKeyMode);
    for (const CheckRow &c : kChecks) {
        auto *box = new QCheckBox(QLatin1String(c.caption), winKeyMode);
        box->setObjectName(QLatin1String(c.name));
        winKeyLayout->addWidget(box);
    }
    // Exit, Apply, Save and Total Reset sit in a row under all the groups.
    QHBoxLayout *buttons = buildButtons();

    // Layout: speed control above the pot range in column 0, keying across both rows of column 1,
    // keyer mode above pin 5 in column 2, the WinKey switches in column 3, and then the button row
    // and the cwdaemon switch across all four columns.
    auto *grid = new QGridLayout(this);
    grid->setVerticalSpacing(4);
    grid->addWidget(speed, 0, 0);
    grid->addWidget(pot, 1, 0);
    grid->addWidget(keying, 0, 1, 2, 1);
    grid->addWidget(mode, 0, 2);
    grid->addWidget(pin5, 1, 2);
    grid->addWidget(winKeyMode, 0, 3, 2, 1, Qt::AlignTop);
    grid->addLayout(buttons, 2, 0, 1, 4);
    grid->addWidget(buildCwDaemonSwitch(), 3, 0, 1, 4);

    // Must follow the building of every control, because showSettings dereferences the findChild
    // results without a null check.
    showStoredSettings();
    restorePlace();
    // The size is fixed only once all controls are filled and laid out, so the hint covers their
    // final content.
    setFixedSize(sizeHint());
}

// Total Reset, Exit, Apply and Save.
QHBoxLayout *WinKeyForm::buildButtons()
{
    const Profile &profile = m_profile;
    // Three captions come from Language_Text, looked up by a number with the fallback shown beside
    // it.
    auto text = [&](int n, const char *fallback) { return Language_Text(profile, u"TEXT", QString::number(n), QString::fromLatin1(fallback)); };
    auto button = [this](const QString &caption, const char *name) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    QPushButton *total = button(QStringLiteral("Total Reset"), "TotalReset");
    QPushButton *exit = button(text(78, "-Exit-"), "Ende");
    QPushButton *applyButton = button(text(338, "-Apply-"), "Uebernehmen");
    QPushButton *saveButton = button(text(47, "-Save-"), "Sichern");
    connect(total, &QPushButton::clicked, this, &WinKeyForm::totalReset);
    // Exit closes the window, so closeEvent stores the window's place.
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
    connect(applyButton, &QPushButton::clicked, this, &WinKeyForm::apply);
    connect(saveButton, &QPushButton::clicked, this, &WinKeyForm::save);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {total, exit, applyButton, saveButton})
        buttons->addWidget(b);
    return buttons;
}

QCheckBox *WinKeyForm::buildCwDaemonSwitch()
{
    // The caption shows the address and port read from the profile when the window is built; later
    // changes to them are not shown.
    const Profile &profile = m_profile;
    // Whichever port the keyer drives, other programs may key through it; the switch acts at once.
    auto *shared = new QCheckBox(QStringLiteral("Let other programs key through cwpilot (cwdaemon, UDP %1:%2)")
                                     .arg(profile.read(keys::cwdaemon::ADDRESS))
                                     .arg(profile.read(keys::cwdaemon::PORT)),
                                 this);
    shared->setObjectName(QStringLiteral("CwDaemon"));
    shared->setChecked(profile.read(keys::cwdaemon::ENABLED) == 1);
    // A toggle writes ENABLED and then asks the keyer window to update cwdaemon, independent of
    // Apply and Save.
    connect(shared, &QCheckBox::toggled, this, [this](bool on) {
        m_profile.write(keys::cwdaemon::ENABLED, on ? 1 : 0);
        m_keyer.updateCwDaemon();
    });
    return shared;
}

void WinKeyForm::showStoredSettings()
{
    const Profile &profile = m_profile;
    // Opening: every control from WINKEY, with the window's defaults.
    keying::winkey::Settings s = keying::winkey::Settings::windowDefaults();
    for (const BoxRow &b : kBoxes)
        s.*b.value = profile.readInt(u"WINKEY", QString::fromLatin1(b.key), s.*b.value);
    // The three option keys take the same path through optionValue.
    for (const char *key : {"SPEEDCONTROL", "PIN5", "KEYERMODE"})
        *optionValue(s, key) = profile.readInt(u"WINKEY", QString::fromLatin1(key), *optionValue(s, key));
    for (const CheckRow &c : kChecks)
        s.*c.value = profile.readInt(u"WINKEY", QString::fromLatin1(c.key), s.*c.value);
    showSettings(s);
}

void WinKeyForm::restorePlace()
{
    const Profile &profile = m_profile;
    // The place: a top below -15 or above 10500, a left below 0 or above 14500 becomes 0.
    const double tpp = twipsPerPixel(this);
    int top = profile.readInt(u"LASTSETUP", u"WINKEY.TOP", 0), left = profile.readInt(u"LASTSETUP", u"WINKEY.LEFT", 0);
    if (top < -15 || top > 10500)
        top = 0;
    if (left < 0 || left > 14500)
        left = 0;
    move(int(left / tpp), int(top / tpp));
}

// The three lookups return null when no child has that name; every caller here uses them with
// names from the tables or the fixed names set in the constructor.
QLineEdit *WinKeyForm::box(const QString &name) const { return findChild<QLineEdit *>(name); }
QRadioButton *WinKeyForm::option(const QString &name) const { return findChild<QRadioButton *>(name); }
QCheckBox *WinKeyForm::check(const QString &name) const { return findChild<QCheckBox *>(name); }

void WinKeyForm::showSettings(const keying::winkey::Settings &s)
{
    for (const BoxRow &b : kBoxes)
        box(QLatin1String(b.name))->setText(QString::number(s.*b.value));
    for (const OptionRow &o : kOptions)
        option(QLatin1String(o.name))->setChecked(*optionValue(const_cast<keying::winkey::Settings &>(s), o.key) == o.value);
    for (const CheckRow &c : kChecks)
        check(QLatin1String(c.name))->setChecked(s.*c.value == 1);
}

keying::winkey::Settings WinKeyForm::fromControls() const
{
    // Every field the tables reach is set below, so the defaults of s do not show through.
    keying::winkey::Settings s;
    for (const BoxRow &b : kBoxes)
        s.*b.value = keying::winkey::boxNumber(box(QLatin1String(b.name))->text());
    for (const char *key : {"SPEEDCONTROL", "PIN5", "KEYERMODE"})
        *optionValue(s, key) = 0;   // none chosen
    for (const OptionRow &o : kOptions)
        if (option(QLatin1String(o.name))->isChecked())
            *optionValue(s, o.key) = o.value;
    for (const CheckRow &c : kChecks)
        s.*c.value = check(QLatin1String(c.name))->isChecked() ? 1 : 0;
    return s;
}

bool WinKeyForm::Eingabewerte_Pruefen()
{
    auto text = [this](const char *name) { return box(QLatin1String(name))->text(); };
    // The messages come back as a list; each one is shown in its own box, and the check passes
    // only when the list is empty.
    const std::vector<QString> failed = keying::winkey::Eingabewerte_Pruefen(
        {text("MinPoti"), text("MaxPoti"), text("Weighting"), text("DitDah"), text("PTTLead"), text("PTTTail"),
         text("Farns"), text("KComp"), text("Extension"), text("PaddleSwitchpoint"), text("SideToneFrequency")});
    for (const QString &message : failed)
        Message_Box(message);
    return failed.empty();
}

void WinKeyForm::apply()
{
    // Nothing is sent unless the window was opened in WinKeyer mode and every box passes the
    // check.
    if (!m_winKeyerMode || !Eingabewerte_Pruefen())
        return;
    const keying::winkey::Settings s = fromControls();
    // The commands are built from the controls together with the CW speed held in the profile.
    std::vector<QByteArray> commands = keying::winkey::settingsCommands(s, m_profile.read(keys::cwptt::CWSPEED));
    // kReadPot goes last, after all the settings commands.
    commands.push_back(keying::winkey::kReadPot);
    m_keyer.sendToKeyer(commands);
}

void WinKeyForm::save()
{
    if (!Eingabewerte_Pruefen())
        return;
    const keying::winkey::Settings s = fromControls();
    // Save does not depend on WinKeyer mode; it writes the profile's WINKEY section only.
    for (const char *key : {"SPEEDCONTROL", "PIN5", "KEYERMODE"})
        m_profile.write(u"WINKEY", QString::fromLatin1(key), QString::number(*optionValue(const_cast<keying::winkey::Settings &>(s), key)));
    for (const BoxRow &b : kBoxes)
        m_profile.write(u"WINKEY", QString::fromLatin1(b.key), box(QLatin1String(b.name))->text());
    for (const CheckRow &c : kChecks)
        m_profile.write(u"WINKEY", QString::fromLatin1(c.key), QString::number(s.*c.value));
}

void WinKeyForm::resetKeying()
{
    // Only these nine Keying boxes are reset; the pot range, option buttons and check boxes keep
    // their state.
    const std::pair<const char *, int> values[] = {{"Weighting", 50}, {"DitDah", 50}, {"PTTLead", 0}, {"PTTTail", 0},
                                                   {"Farns", 0},      {"KComp", 0},   {"Extension", 0},
                                                   {"PaddleSwitchpoint", 50}, {"SideToneFrequency", 8}};
    for (const auto &[name, v] : values)
        box(QLatin1String(name))->setText(QString::number(v));
}

void WinKeyForm::totalReset()
{
    // The reset command goes to the keyer before the controls change.
    m_keyer.sendToKeyer({keying::winkey::kReset});
    option(QStringLiteral("Poti"))->setChecked(true);
    box(QStringLiteral("MinPoti"))->setText(QStringLiteral("5"));
    box(QStringLiteral("MaxPoti"))->setText(QStringLiteral("35"));
    // The Keying boxes reuse resetKeying's values, so both resets stay the same.
    resetKeying();
    option(QStringLiteral("PTT"))->setChecked(true);
    option(QStringLiteral("IambicB"))->setChecked(true);
    check(QStringLiteral("PaddleWatchdog"))->setChecked(true);
    check(QStringLiteral("PaddleSwap"))->setChecked(false);
    check(QStringLiteral("AutoSpace"))->setChecked(true);
    check(QStringLiteral("ContestSpacing"))->setChecked(true);
    // Ends with apply, which checks the refilled boxes and sends them, but only in WinKeyer mode;
    // nothing is saved to the profile.
    apply();
}

void WinKeyForm::closeEvent(QCloseEvent *event)
{
    // The place is stored only while the window is not minimized.
    if (!isMinimized())
        saveWindowPlace(this, m_profile, placeKeys());
    event->accept();
}

} // namespace tev
