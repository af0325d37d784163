// The terminal's received view with the recognisers at work: calls at word
// ends in the colours of their worked status, a master-list call cut out of
// run-together text, the exchange handed to the host, a clicked exchange
// word and a clicked QTC line, and the index of the master list built from
// MasterRTTY.dat. The session without a window: a view that only follows
// what it is told holds the same text, and the .rx file loses no line.
#include "common/messagebox.h"
#include "sidecar/digital/detection.h"
#include "sidecar/digital/session/digitalsession.h"
#include "sidecar/digital/ui/terminalstyle.h"
#include "sidecar/digital/ui/tevdigi.h"
#include "tests/digital/terminal_station.h"
#include "tests/harness/harness.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

#include <gtest/gtest.h>

using namespace tev;
using namespace testing_support;

namespace {

// The colour the view shows a text in (its first occurrence after `from`).
QColor colourOf(QTextEdit *view, const QString &text, int from = 0)
{
    const int at = int(view->toPlainText().indexOf(text, from));
    if (at < 0)
        return {};
    QTextCursor c(view->document());
    c.setPosition(at + 1);   // the format of the character before the cursor
    return c.charFormat().foreground().color();
}

void clickAt(QTextEdit *view, int index)
{
    QTextCursor c(view->document());
    c.setPosition(index);
    view->ensureCursorVisible();
    const QRect r = view->cursorRect(c);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 2, r.center().y()));
}

struct DetectionStation : TerminalStation {
    DetectionStation() : TerminalStation(QStringLiteral("DL7TEV"), QStringLiteral("4"), QStringLiteral("C"))
    {
        const Profile &p = profile();
        p.write(u"LASTSETUP", u"LOGFILE", u"TEST.log");
        p.write(u"LASTSETUP", u"LASTBAND", u"20");
        p.write(u"LASTSETUP", u"ACTUAL-UTC", u"12:30");
        p.write(u"TEMP", u"CONTESTMODE", u"301");
        QDir().mkpath(station.folders.TempPath);
        QDir().mkpath(station.folders.LogPath);
        EXPECT_TRUE(putBytes(station.folders.TempPath + QStringLiteral("TEST.cal"), "DL1ABC\r\nK1AB\r\n"));
        EXPECT_TRUE(putBytes(station.folders.TempPath + QStringLiteral("TEST.ban"), "20M\r\n40M\r\n"));
        for (const auto &[style, colour] : {std::pair{u"ColorDupe", u"255"}, std::pair{u"ColorWorked", u"16711935"},
                                            std::pair{u"ColorNormal", u"32768"}})
            p.writeFile(u"tevdigi.ini", u"COLOR", QStringLiteral("FORECOLOR-") + QString::fromUtf16(style), QString::fromUtf16(colour));
        p.writeFile(u"tevdigi.ini", u"SETUP", u"AUTOREPORTDETECTION", u"1");
        EXPECT_TRUE(putBytes(station.folders.ProgramPath + QStringLiteral("MasterRTTY.dat"), "OE3XYZ\r\nK1AB\r\nDL1ABC\r\n"));
    }
    // MasterRTTY.str written from MasterRTTY.dat as the index builder writes it.
    void writeMasterIndex()
    {
        const QString folder = station.folders.ProgramPath;
        const std::optional<QString> calls = digital::MasterCalls::readList(folder + QStringLiteral("MasterRTTY.dat"), {});
        ASSERT_TRUE(calls);
        ASSERT_TRUE(digital::MasterCalls::writeIndex(folder + QStringLiteral("MasterRTTY.str"), *calls));
    }
    // The terminal on this station's settings, on screen.
    std::unique_ptr<Tevdigi> shownTerminal()
    {
        readSettings();
        auto terminal = std::make_unique<Tevdigi>(ui);
        terminal->resize(900, 600);
        terminal->show();
        return terminal;
    }
};

// A modem may bring several characters at once (fldigi's poll, a PTC-II
// block, a whole line): the recognisers see the same whatever the piece
// size. Control bytes from a noisy line never reach the host.
TEST(TerminalDetection, PiecesOfAnySizeAndControlBytes)
{
    for (int size : {1, 2, 4, 5, 1000}) {
        SCOPED_TRACE(size);
        DetectionStation s;
        const Profile &p = s.profile();
        s.writeMasterIndex();   // the terminal's own index builder is tried below
        auto terminal = s.shownTerminal();
        auto receive = [&](const QString &text) {
            for (qsizetype i = 0; i < text.size(); i += size)
                terminal->session().AddChar(text.mid(i, size));
        };
        receive(QStringLiteral("RYRYRYRYRYRYRYRYRYRYRY\rCQ TEST DE K1AB K\r"));
        EXPECT_EQ(p.readFile(u"tevdigi.ini", u"DATAFROMDIGI", u"RXCALL", u"-"), u"K1AB");
        s.station.host.rxCall = QStringLiteral("K1AB");
        receive(QStringLiteral("K1AB DE DL7TEV UR 599 TTT TTT TU\r"));
        EXPECT_EQ(p.readFile(u"tevdigi.ini", u"DATAFROMDIGI", u"EXCHANGE1", u"-"), u"555");
        // A NUL and an escape inside a call: dropped, the call is whole.
        s.station.host.rxCall.clear();
        receive(QString::fromLatin1("CQ TEST DE OE3X\0YZ\x1b K\r", 22));
        const QString call = p.readFile(u"tevdigi.ini", u"DATAFROMDIGI", u"RXCALL", u"-");
        EXPECT_EQ(call, u"OE3XYZ");
        for (QChar c : terminal->session().received().text())
            EXPECT_TRUE(c == u'\r' || c == u'\n' || c.category() != QChar::Other_Control) << int(c.unicode());
    }
}

TEST(TerminalDetection, CallsAndExchangesLightUpAndReachTheHost)
{
    DetectionStation s;
    const Profile &p = s.profile();
    auto terminal = s.shownTerminal();
    // No index yet: the terminal says so and runs without the master list.
    EXPECT_TRUE(recordedBoxes().join(u'\n').contains(u"Load file MasterRTTY.str failed"));
    EXPECT_FALSE(terminal->session().masterCalls().loaded());
    terminal->MasterCall_Index_Build();
    ASSERT_TRUE(terminal->session().masterCalls().loaded());
    EXPECT_EQ(terminal->session().masterCalls().size(), 3);
    EXPECT_TRUE(QFile::exists(s.station.folders.ProgramPath + QStringLiteral("MasterRTTY.str")));

    auto receive = [&](const QString &text) {
        for (QChar c : text)
            terminal->session().AddChar(QString(c));
    };
    QTextEdit *rx = terminal->rxWindow();
    receive(QStringLiteral("RYRYRYRYRYRYRYRYRYRYRY\r"));
    // A dupe: red and never taken; a call worked on another band: taken after DE.
    receive(QStringLiteral("CQ TEST DE DL1ABC DL1ABC\r"));
    EXPECT_EQ(colourOf(rx, QStringLiteral("DL1ABC")), digital::windowsColour(255));
    EXPECT_EQ(p.readFile(u"tevdigi.ini", u"DATAFROMDIGI", u"RXCALL", u"-"), u"-");
    receive(QStringLiteral("CQ TEST DE K1AB K\r"));
    EXPECT_EQ(colourOf(rx, QStringLiteral("K1AB")), digital::windowsColour(16711935));
    EXPECT_EQ(p.readFile(u"tevdigi.ini", u"DATAFROMDIGI", u"RXCALL", u"-"), u"K1AB");
    EXPECT_EQ(terminal->session().lastDetectedCall(), u"K1AB");
    // Run together: cut out, a new call in green.
    receive(QStringLiteral("QRZ? TUOE3XYZQRZ "));
    EXPECT_TRUE(rx->toPlainText().contains(u"TU OE3XYZ QRZ")) << rx->toPlainText().toStdString();
    EXPECT_EQ(colourOf(rx, QStringLiteral("OE3XYZ")), digital::windowsColour(32768));
    EXPECT_EQ(terminal->session().lastDetectedCall(), u"OE3XYZ");
    // The view and the text the recognisers see stay the same.
    EXPECT_EQ(rx->toPlainText(), QString(terminal->session().received().text()).remove(u'\r'));

    // The exchange after the report, once the host has the call.
    s.station.host.rxCall = QStringLiteral("K1AB");
    receive(QStringLiteral("K1AB DE DL7TEV UR 599 TTT TTT TU\r"));
    EXPECT_EQ(p.readFile(u"tevdigi.ini", u"DATAFROMDIGI", u"EXCHANGE1", u"-"), u"555");
    // A clicked word that is no call goes to the exchange recognition.
    receive(QStringLiteral("NR 0042 QSL\r"));
    clickAt(rx, int(rx->toPlainText().lastIndexOf(u"0042")) + 1);
    EXPECT_EQ(p.readFile(u"tevdigi.ini", u"DATAFROMDIGI", u"EXCHANGE1", u"-"), u"042");

    // The INS key takes the last detected call over.
    receive(QStringLiteral("TUOE3XYZQRZ "));
    QTest::keyClick(terminal->txWindow(), Qt::Key_Insert, Qt::KeypadModifier);
    EXPECT_EQ(p.readFile(u"tevdigi.ini", u"DATAFROMDIGI", u"RXCALL", u"-"), u"OE3XYZ");

    // Contest 119 with the host's QTC window open: a click takes QTC fields, nothing is recognised.
    p.write(u"TEMP", u"CONTESTMODE", u"119");
    p.writeFile(u"tevdigi.ini", u"DATAFROMLOG", u"QTCWINDOWOPEN", u"1");
    s.readSettings();
    terminal->AbbruchTimer_Timer();
    terminal->AbbruchTimer_Timer();
    ASSERT_TRUE(terminal->session().qtcReceiveMode());
    EXPECT_TRUE(terminal->qtcTxButton()->isVisible());
    receive(QStringLiteral("QTC 12/3\r1201 DL1ABC 017\r1202 OE3XYZ 018\r"));
    EXPECT_NE(colourOf(rx, QStringLiteral("OE3XYZ 018")), digital::windowsColour(32768));   // not recognised
    clickAt(rx, int(rx->toPlainText().lastIndexOf(u"12/3")) + 3);
    EXPECT_EQ(p.readFile(u"tevdigi.ini", u"DATAFROMDIGI", u"QTCGROUP", u"-"), u"12/3");
    clickAt(rx, int(rx->toPlainText().lastIndexOf(u"OE3XYZ")) + 2);
    EXPECT_EQ(p.readFile(u"tevdigi.ini", u"DATAFROMDIGI", u"QTCTIME", u"-"), u"1202");
    EXPECT_EQ(p.readFile(u"tevdigi.ini", u"DATAFROMDIGI", u"QTCCALL", u"-"), u"OE3XYZ");
    EXPECT_EQ(p.readFile(u"tevdigi.ini", u"DATAFROMDIGI", u"QTCNUM", u"-"), u"018");
    QTest::mouseClick(terminal->qtcRxButton(), Qt::LeftButton);
    EXPECT_EQ(p.readFile(u"tevdigi.ini", u"DATAFROMDIGI", u"QTCRX", u"-"), u"1");
    terminal->close();
}

// A view that keeps the text as it is told, one style a character, and
// checks that pieces are neither nested nor left open.
struct FollowingView final : ReceivedView {
    QString text;   // CR LF is one character here, as in a text view
    std::vector<digital::RxStyle> styles;
    bool inPiece = false;
    int pieces = 0, rewrites = 0, nested = 0;

    void beginPiece() override
    {
        nested += inPiece;
        inPiece = true;
        ++pieces;
    }
    void endPiece() override { inPiece = false; }
    void rewriteTail(const digital::TailRewrite &r) override
    {
        const qsizetype n = r.replaced.size() - r.replaced.count(u'\r');
        text.chop(n);
        styles.resize(styles.size() - std::size_t(n));
        for (const digital::Span &span : r.spans)
            put(span.text, span.style);
        ++rewrites;
    }
    void append(const QString &t, digital::RxStyle style) override { put(t, style); }
    void showAll(const QString &t) override
    {
        inPiece = false;
        text.clear();
        styles.clear();
        put(t, digital::RxStyle::Base);
    }
    void put(const QString &t, digital::RxStyle style)
    {
        const QString plain = QString(t).remove(u'\r');
        text += plain;
        styles.insert(styles.end(), std::size_t(plain.size()), style);
    }
    digital::RxStyle styleOf(const QString &word) const { return styles[std::size_t(text.lastIndexOf(word))]; }
};

TEST(DigitalSessionWithoutAWindow, ItsViewFollowsTheRecognisersAndTheRxFileKeepsEveryLine)
{
    DetectionStation s;
    const Profile &p = s.profile();
    p.writeFile(u"tevdigi.ini", u"SETUP", u"DIGIMODUL", u"9");   // no modem: the test is the modem
    p.writeFile(u"tevdigi.ini", u"SETUP", u"SAVERECEIVEDTEXT", u"1");
    s.readSettings();
    s.writeMasterIndex();
    const QString folder = s.station.folders.ProgramPath;

    FollowingView view;
    auto session = std::make_unique<DigitalSession>(s.station, [] { return nullptr; });
    session->setView(&view);
    ASSERT_TRUE(session->masterCalls().load(folder + QStringLiteral("MasterRTTY.str")));
    session->openModem();
    const QString text = QStringLiteral("RYRYRYRYRYRYRYRYRYRYRY\rCQ TEST DE K1AB K\rQRZ? TUOE3XYZQRZ \rNR 0042 QSL");
    for (QChar c : text)
        session->AddChar(QString(c));

    EXPECT_EQ(view.text, QString(session->received().text()).remove(u'\r'));
    EXPECT_TRUE(view.text.contains(u"TU OE3XYZ QRZ")) << view.text.toStdString();
    EXPECT_GT(view.rewrites, 0);
    EXPECT_EQ(view.nested, 0);
    EXPECT_FALSE(view.inPiece);
    EXPECT_EQ(view.styleOf(QStringLiteral("K1AB")), digital::RxStyle::Worked);
    EXPECT_EQ(view.styleOf(QStringLiteral("OE3XYZ")), digital::RxStyle::Normal);
    EXPECT_EQ(p.readFile(u"tevdigi.ini", u"DATAFROMDIGI", u"RXCALL", u"-"), u"K1AB");   // taken after DE
    EXPECT_EQ(session->lastDetectedCall(), u"OE3XYZ");

    // The line begun goes to the .rx file at closing, after the whole lines.
    session->close();
    session.reset();
    const QByteArray rx = fileBytes(s.station.folders.LogPath + QStringLiteral("TEST.rx"));
    for (const char *line : {"12:30: CQ TEST DE K1AB K\r\n", "12:30: NR 0042 QSL\r\n"})
        EXPECT_TRUE(rx.contains(line)) << rx.toStdString();
    EXPECT_TRUE(rx.endsWith("12:30: NR 0042 QSL\r\n")) << rx.toStdString();
}

} // namespace
