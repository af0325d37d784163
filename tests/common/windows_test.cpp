// Window places, the taskbar switch, the window registry and the shutdown
// sweep, the status window and the dialog, the coloured feed list.
#include "common/messagebox.h"
#include "common/profile.h"
#include "common/ui/colourlist.h"
#include "common/ui/messagewindows.h"
#include "common/ui/settingsform.h"
#include "common/ui/wheelcapture.h"
#include "common/ui/windowplace.h"
#include "common/ui/windowregistry.h"
#include "tests/harness/harness.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>

#include <gtest/gtest.h>

using namespace tev;
using testing_support::TempStation;

namespace {

// A setup form from its rows: it shows the keys as they are, writes every
// row back, a number outside its range as the key's default, and ticks by
// each row's rule.
TEST(SettingsForm, ShowsTheKeysAndWritesThemBackInRange)
{
    TempStation station(false);
    const Profile &p = station.profile();
    constexpr TextField kWidth{u"WIDTH", u"50", u"form.ini"}, kName{u"NAME", u"", u"form.ini"},
        kStrict{u"STRICT", u"1", u"form.ini"}, kLoose{u"LOOSE", u"1", u"form.ini"};
    p.writeFile(u"form.ini", u"SETUP2", u"WIDTH", u"120");
    p.writeFile(u"form.ini", u"SETUP2", u"STRICT", u"2");
    p.writeFile(u"form.ini", u"SETUP2", u"LOOSE", u"2");
    SettingsForm form(p, QStringLiteral("SETUP2"),
                      {{FormRow::Pick, "Width", 330, kWidth, {QStringLiteral("50"), QStringLiteral("100")}, 10, 500},
                       {FormRow::Pick, "Name", 331, kName},
                       {FormRow::Tick, "Strict", 334, kStrict},
                       {FormRow::Tick, "Loose", 359, kLoose, {}, 0, 0, true}},
                      nullptr);
    auto *width = qobject_cast<QComboBox *>(form.field("Width"));
    auto *name = qobject_cast<QComboBox *>(form.field("Name"));
    ASSERT_TRUE(width && name && form.field("Strict") && form.field("Loose"));
    EXPECT_EQ(width->currentText(), u"120");
    EXPECT_FALSE(qobject_cast<QCheckBox *>(form.field("Strict"))->isChecked());   // "2" is not "1"
    EXPECT_TRUE(qobject_cast<QCheckBox *>(form.field("Loose"))->isChecked());     // any number but 0
    EXPECT_EQ(form.field("nothing"), nullptr);

    struct Case { const char *typed, *written; };
    for (const Case &c : {Case{"260", "260"}, Case{" 0075 ", "75"}, Case{"9", "50"}, Case{"501", "50"}, Case{"wide", "50"}}) {
        SCOPED_TRACE(c.typed);
        width->setCurrentText(QLatin1String(c.typed));
        name->setCurrentText(QStringLiteral("any text, kept"));
        form.apply();
        EXPECT_EQ(p.readFile(u"form.ini", u"SETUP2", u"WIDTH", u""), QLatin1String(c.written));
        EXPECT_EQ(p.readFile(u"form.ini", u"SETUP2", u"NAME", u""), u"any text, kept");
        EXPECT_EQ(p.readFile(u"form.ini", u"SETUP2", u"STRICT", u""), u"0");
        EXPECT_EQ(p.readFile(u"form.ini", u"SETUP2", u"LOOSE", u""), u"1");
        EXPECT_EQ(p.readFile(u"form.ini", u"SETUP1", u"WIDTH", u"none"), u"none");   // its own section only
    }
}

TEST(WindowPlace, OffScreenAndOversizedPlacesAreCorrected)
{
    const QList<QRect> screens{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    struct Case { const char *name; QRect wanted, expected; };
    const Case cases[] = {
        {"on screen stays", QRect(100, 100, 400, 300), QRect(100, 100, 400, 300)},
        {"on the second screen stays", QRect(2000, 50, 400, 300), QRect(2000, 50, 400, 300)},
        {"far right comes back", QRect(9000, 100, 400, 300), QRect(1520, 100, 400, 300)},
        {"negative place comes back", QRect(-5000, -300, 400, 300), QRect(0, 0, 400, 300)},
        {"oversized shrinks to the screen", QRect(10, 10, 5000, 4000), QRect(0, 0, 1920, 1080)},
        {"half off the bottom moves up", QRect(100, 1000, 400, 300), QRect(100, 780, 400, 300)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(correctedPlace(c.wanted, screens), c.expected) << c.name;
}

TEST(WindowPlace, TwipsTextAndRoundTrip)
{
    EXPECT_EQ(twipsText(1500), u"1500");
    EXPECT_EQ(twipsText(1234.5), u"1234.5");
    EXPECT_EQ(twipsText(-15), u"-15");

    TempStation station;
    QWidget w;
    const double tpp = twipsPerPixel(&w);
    EXPECT_GT(tpp, 0);
    const WindowPlaceKeys keys{QStringLiteral("bandmap.ini"), QStringLiteral("SETUP1"), QStringLiteral("BANDMAP"), true,
                               QRect(0, 0, 2000, 6500)};
    Profile::writePath(station.file(QStringLiteral("bandmap.ini")), u"SETUP1", u"BANDMAP.TOP", twipsText(30 * tpp));
    Profile::writePath(station.file(QStringLiteral("bandmap.ini")), u"SETUP1", u"BANDMAP.LEFT", twipsText(40 * tpp));
    restoreWindowPlace(&w, station.profile(), keys);
    EXPECT_EQ(w.pos(), QPoint(40, 30));
    EXPECT_EQ(w.width(), qRound(2000 / tpp));   // missing keys: the window's own default

    // A broken file's place: on a screen, whatever the numbers.
    for (const char *value : {"32000000000", "-32000000000", "1e300", "nan"}) {
        for (const char16_t *key : {u"BANDMAP.TOP", u"BANDMAP.LEFT", u"BANDMAP.HEIGHT", u"BANDMAP.WIDTH"})
            Profile::writePath(station.file(QStringLiteral("bandmap.ini")), u"SETUP1", key, QString::fromLatin1(value));
        Profile::writePath(station.file(QStringLiteral("bandmap.ini")), u"SETUP1", u"BANDMAP.HEIGHT", u"999900000");
        restoreWindowPlace(&w, station.profile(), keys);
        EXPECT_LT(std::abs(w.x()), 100000) << value;
        EXPECT_LT(std::abs(w.y()), 100000) << value;
    }

    w.move(50, 60);
    w.resize(200, 300);
    saveWindowPlace(&w, station.profile(), keys);
    EXPECT_EQ(station.profile().readFile(u"bandmap.ini", u"SETUP1", u"BANDMAP.WIDTH", u""), twipsText(200 * tpp));
    EXPECT_EQ(station.profile().readFile(u"bandmap.ini", u"SETUP1", u"BANDMAP.TOP", u""), twipsText(60 * tpp));
}

TEST(WindowPlace, TaskbarSwitchKeepsVisibility)
{
    QWidget w;
    w.show();
    ShowInTaskbarForm(&w, false);
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::Tool));
    EXPECT_TRUE(w.isVisible());
    ShowInTaskbarForm(&w, true);
    EXPECT_FALSE(w.windowFlags().testFlag(Qt::Tool));
    w.hide();
    ShowInTaskbarForm(&w, false);
    EXPECT_FALSE(w.isVisible());
}

// A tool window that notes when it closes.
class NotingWindow : public QWidget {
public:
    NotingWindow(QString name, QStringList &closed) : m_name(std::move(name)), m_closed(closed) {}
    void closeEvent(QCloseEvent *e) override
    {
        m_closed << m_name;
        e->accept();
    }

private:
    QString m_name;
    QStringList &m_closed;
};

TEST(WindowRegistry, OpenShowAndClose)
{
    WindowRegistry windows;
    QStringList closed;
    int built = 0;
    windows.registerWindow(QStringLiteral("BandMap"), [&]() -> QWidget * {
        ++built;
        return new NotingWindow(QStringLiteral("BandMap"), closed);
    });
    EXPECT_FALSE(windows.open(u"CallCheck"));   // not built into this program
    EXPECT_FALSE(windows.isOpen(u"CallCheck"));
    EXPECT_TRUE(windows.open(u"BandMap"));
    QWidget *first = windows.window(u"BandMap");
    first->hide();
    EXPECT_TRUE(windows.open(u"BandMap"));   // already open: only shown again
    EXPECT_EQ(built, 1);
    EXPECT_EQ(windows.window(u"BandMap"), first);
    EXPECT_TRUE(first->isVisible());
    windows.close(u"BandMap");
    EXPECT_TRUE(testing_support::waitUntil([&] { return !windows.isOpen(u"BandMap"); }, 2000));
    EXPECT_EQ(closed, QStringList{QStringLiteral("BandMap")});

    // A window that waits while it loads (the call check's master file): the
    // host's command coming again meanwhile opens no second one.
    windows.registerWindow(QStringLiteral("CallCheck"), [&]() -> QWidget * {
        ++built;
        EXPECT_TRUE(windows.open(u"CallCheck"));
        return new NotingWindow(QStringLiteral("CallCheck"), closed);
    });
    EXPECT_TRUE(windows.open(u"CallCheck"));
    EXPECT_EQ(built, 2);
    EXPECT_TRUE(windows.isOpen(u"CallCheck"));
    windows.close(u"CallCheck");
}

TEST(WindowRegistry, CloseAllInOrderWithHooks)
{
    WindowRegistry windows;
    QStringList closed, calls;
    // Registered in a scrambled order; the sweep has its own.
    for (const char *name : {"MS", "ZoneCheck", "BandMap", "Tevdigi", "ADIFComment", "PR_Form", "BandMap3"})
        windows.registerWindow(QString::fromLatin1(name), [&closed, name] { return new NotingWindow(QString::fromLatin1(name), closed); });
    bool hiddenOpen = true;
    windows.registerHidden(QStringLiteral("DummyForm1"), [&] { return hiddenOpen; }, [&] {
        closed << QStringLiteral("DummyForm1");
        hiddenOpen = false;
    });
    for (const char *name : {"MS", "ZoneCheck", "BandMap", "Tevdigi", "ADIFComment", "PR_Form"})
        windows.open(QString::fromLatin1(name));   // BandMap3 stays closed

    ShutdownHooks hooks;
    hooks.clearMmvariInUse = [&] { calls << QStringLiteral("mmvari"); };
    hooks.mmttyConnected = [] { return true; };
    hooks.closeMmtty = [&] { calls << QStringLiteral("mmtty"); };
    bool ending = false;
    Close_All_Windows(windows, hooks, ending);
    EXPECT_TRUE(ending);
    EXPECT_EQ(calls, (QStringList{QStringLiteral("mmvari"), QStringLiteral("mmtty")}));
    EXPECT_EQ(closed, (QStringList{QStringLiteral("ADIFComment"), QStringLiteral("BandMap"), QStringLiteral("DummyForm1"),
                                   QStringLiteral("PR_Form"), QStringLiteral("Tevdigi"), QStringLiteral("ZoneCheck"),
                                   QStringLiteral("MS")}));

    // MMTTY not connected: no close request.
    calls.clear();
    hooks.mmttyConnected = [] { return false; };
    Close_All_Windows(windows, hooks, ending);
    EXPECT_EQ(calls, QStringList{QStringLiteral("mmvari")});
}

TEST(SharedWindows, StatusWindowAndDialog)
{
    TempStation station;
    station.write(QStringLiteral("LASTSETUP"), QStringLiteral("MS_VB.TOP"), QStringLiteral("300"));
    station.write(QStringLiteral("LASTSETUP"), QStringLiteral("MS_VB.LEFT"), QStringLiteral("450"));
    {
        StatusWindow ms(station.profile(), QStringLiteral("SO2R "));
        EXPECT_EQ(ms.windowTitle(), u"SO2R Status");
        const double tpp = twipsPerPixel(&ms);
        EXPECT_EQ(ms.pos(), QPoint(qRound(450 / tpp), qRound(300 / tpp)));
        ms.showStatus(QStringLiteral("Move files from\r/x/*.bak"));
        EXPECT_EQ(ms.statusText(), u"Move files from\n/x/*.bak");
        ms.move(20, 10);
        ms.close();
        EXPECT_EQ(station.read(QStringLiteral("LASTSETUP"), QStringLiteral("MS_VB.LEFT")), twipsText(20 * tpp));
    }
    StatusWindow plain(station.profile(), QStringLiteral(" "));
    EXPECT_EQ(plain.windowTitle(), u" Status");

    clearRecordedBoxes();
    bool hidden = false, shown = false;
    Dialog::setMmttyHooks([&] { hidden = true; }, [&] { shown = true; });
    Dialog::showMessage(nullptr, QStringLiteral("QTC received"));   // headless: does not wait
    EXPECT_EQ(recordedBoxes(), QStringList{QStringLiteral("TevLog: QTC received")});
    Dialog::setMmttyHooks({}, {});
}

TEST(WheelCapture, NotchesReachTheHandlerAndTheWindow)
{
    struct Case { int delta, steps; };
    for (const Case &c : {Case{120, 1}, Case{-120, -1}, Case{240, 2}, Case{60, 0}, Case{180, 2}, Case{-180, -2}, Case{0, 0}})
        EXPECT_EQ(wheelSteps(c.delta), c.steps) << c.delta;

    struct Window : QWidget {
        int seen = 0;
        void wheelEvent(QWheelEvent *e) override { ++seen; e->accept(); }
    } window;
    QList<int> steps;
    auto send = [&](int delta) {
        QWheelEvent e(QPointF(5, 7), QPointF(5, 7), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::ShiftModifier,
                      Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&window, &e);
    };
    auto *capture = new WheelCapture(&window, [&](int n, Qt::KeyboardModifiers keys, QPoint at) {
        steps << n;
        EXPECT_EQ(keys, Qt::ShiftModifier);
        EXPECT_EQ(at, QPoint(5, 7));
    });
    send(120);
    send(-240);
    send(40);   // a touchpad's small steps make one notch together
    send(40);
    EXPECT_EQ(steps, (QList<int>{1, -2}));
    send(40);
    EXPECT_EQ(steps, (QList<int>{1, -2, 1}));
    EXPECT_EQ(window.seen, 5);   // passed on
    delete capture;              // given up: the window alone
    send(120);
    EXPECT_EQ(steps.size(), 3);
    EXPECT_EQ(window.seen, 6);
}

// A feed list draws a line after a quiet spell at once and a busy feed's
// lines together; a click between two drawings takes the line drawn under
// it, though the oldest lines went meanwhile.
TEST(ColourList, ABusyFeedIsDrawnTogetherAndAClickTakesTheLineDrawn)
{
    ColourList list(nullptr, 50);
    list.resize(300, 12 * list.lineHeight());
    list.show();
    int paints = 0;
    struct PaintCount : QObject {
        int &paints;
        explicit PaintCount(int &p) : paints(p) {}
        bool eventFilter(QObject *, QEvent *e) override
        {
            paints += e->type() == QEvent::Paint;
            return false;
        }
    } counter(paints);
    list.viewport()->installEventFilter(&counter);
    auto quiet = [&] {   // until no drawing is due
        QTest::qWait(3 * ColourList::kViewMs);
    };
    quiet();

    // A busy feed: a line an event-loop pass.
    QElapsedTimer clock;
    clock.start();
    paints = 0;
    for (int i = 0; i < 300; ++i) {
        list.addItem(QStringLiteral("L%1").arg(i));
        QCoreApplication::processEvents();
    }
    const qint64 ms = clock.elapsed();
    quiet();
    EXPECT_LE(paints, 2 + 2 * int(ms / ColourList::kViewMs)) << "in " << ms << " ms";
    EXPECT_EQ(list.received(), 300);
    EXPECT_EQ(list.lines().size(), 50);

    // After a quiet spell a line is in view at once.
    list.addItem(QStringLiteral("N0"));
    QCoreApplication::processEvents();
    // The newest line's row as drawn: the scroll bar keeps it in view.
    const int newestRow = int(list.lines().size()) - 1 - list.verticalScrollBar()->value();
    ASSERT_GE(newestRow, 0);
    ASSERT_LT(newestRow * list.lineHeight(), list.viewport()->height());
    const QPoint lastRow(10, newestRow * list.lineHeight() + 2);
    ASSERT_EQ(list.lines().value(list.rowAt(lastRow)), u"N0");

    // More lines before the next drawing: the five oldest go, the click
    // still takes the line drawn there.
    QString clicked;
    QObject::connect(&list, &ColourList::lineClicked, [&](int, const QString &line) { clicked = line; });
    for (int i = 1; i <= 5; ++i)
        list.addItem(QStringLiteral("N%1").arg(i));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, lastRow);
    EXPECT_EQ(clicked, u"N0");
    EXPECT_EQ(list.lines().value(list.selected()), u"N0");
    // At the next drawing the newest line is in view.
    quiet();
    EXPECT_EQ(list.lines().value(list.rowAt(lastRow)), u"N5");

    // A list kept at the top (the multiplier window's) is drawn again when emptied.
    list.setFollowNewest(false);
    list.verticalScrollBar()->setValue(0);
    quiet();
    paints = 0;
    list.clearList();
    QCoreApplication::processEvents();
    EXPECT_GE(paints, 1);
}

} // namespace
