// The terminal's received text without a window: line ends, echo, the
// bound on the text, the lines saved to the ".rx" file, the clicked word
// and the own band-map spot.
#include "sidecar/digital/receivedtext.h"

#include <gtest/gtest.h>

using namespace tev::digital;

namespace {

TEST(ReceivedText, LineEndsEchoAndTheBound)
{
    ReceivedText rx;
    EXPECT_EQ(rx.add(u"\r", false, false).text, u"\r\n");   // one line break
    EXPECT_TRUE(rx.add(u"\n", false, false).text.isEmpty()); // a LF alone changes nothing
    EXPECT_EQ(rx.add(u"CQ\r\nDE", false, false).text, u"CQ\r\nDE");
    EXPECT_EQ(rx.text(), u"\r\nCQ\r\nDE");

    // While transmitting, the first three pieces are the modem's echo.
    std::vector<bool> echo;
    for (QChar c : QStringLiteral("TEST"))
        echo.push_back(rx.add(QString(c), true, false).echo);
    EXPECT_EQ(echo, (std::vector<bool>{true, true, true, false}));
    EXPECT_FALSE(rx.add(u"X", false, false).echo);
    EXPECT_EQ(rx.echoCount(), 0);

    // 4001 characters: cut to the last 1000, the word mark back by 3000.
    ReceivedText big;
    big.setWordMark(3990);
    ReceivedText::Insert last;
    for (int i = 0; i < 4001; ++i)
        last = big.add(QString(QChar(u'a' + i % 26)), false, false);
    EXPECT_TRUE(last.cut);
    EXPECT_EQ(big.text().size(), 1000);
    EXPECT_EQ(big.text().back(), QChar(u'a' + 4000 % 26));
    EXPECT_EQ(big.wordMark(), 990);
    // A mark in the part cut away (a long piece before any word end) goes to
    // the start of what is kept, not before the text.
    ReceivedText fresh;
    EXPECT_TRUE(fresh.add(QString(4001, u'x'), false, false).cut);
    EXPECT_EQ(fresh.wordMark(), 0);
    // Not while transmitting: our own text is never cut away under the operator's eyes.
    ReceivedText sending;
    sending.add(QString(4001, u'x'), true, false);
    EXPECT_EQ(sending.text().size(), 4001);
}

TEST(ReceivedText, EveryCharacterIsSaved)
{
    ReceivedText rx;
    QStringList saved;
    // 81 characters are a line; the 82nd begins the next one, it is not lost.
    for (int i = 0; i < 82; ++i)
        saved += rx.add(QString(QChar(u'0' + i % 10)), false, true).savedLines;
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved[0].size(), 81);
    // A CR writes the line without the CR; a pasted block is saved whole.
    saved += rx.add(u"\r", false, true).savedLines;
    EXPECT_EQ(saved.value(1), u"1");
    saved += rx.add(u"CQ CQ DE DL7TEV\rPSE K\r", false, true).savedLines;
    EXPECT_EQ(saved.mid(2), (QStringList{"CQ CQ DE DL7TEV", "PSE K"}));
    rx.add(u"TU 73", false, true);
    EXPECT_EQ(rx.takeUnsavedLine(), u"TU 73");   // written when the terminal closes
    EXPECT_EQ(rx.takeUnsavedLine(), u"");
    // Saving off: nothing is kept for the file.
    ReceivedText off;
    EXPECT_TRUE(off.add(u"ABC\r", false, false).savedLines.isEmpty());
    EXPECT_EQ(off.takeUnsavedLine(), u"");
}

TEST(ReceivedText, TheClickedWord)
{
    // The piece starts 10 characters before the clicked one (position 11).
    EXPECT_EQ(Word_At_Position(u"CQ CQ DE DL7TEV DL7TEV K"), u"DL7TEV");
    EXPECT_EQ(Word_At_Position(u"0123456789DL7TEV/P"), u"0123456789DL7TEV/P");
    EXPECT_EQ(Word_At_Position(u"UR 599 01.DL7TEV,599 K"), u"DL7TEV");
    EXPECT_EQ(wordWithPunctuation(u"UR 599 01.DL7TEV,599 K"), u"01.DL7TEV,599");
    EXPECT_EQ(Word_At_Position(u"ABCDEFGHIJ KLM"), u"");   // a blank was clicked
    EXPECT_EQ(Word_At_Position(u"short"), u"");
    EXPECT_EQ(Word_At_Position(u"\r\nCQ CQDE DL1ABC\r\nK"), u"DL1ABC");
    // At most 20 characters are looked at: forward to position 20.
    EXPECT_EQ(Word_At_Position(u"          ABCDEFGHIJKLMNOP"), u"ABCDEFGHIJ");
}

TEST(ReceivedText, OwnBandMapSpot)
{
    struct Case {
        const char *frequency, *band, *expected;
    };
    const Case cases[] = {
        {"14025.5", "20", "14025.5"}, {"14025", "20", "14025.0"},     {"7025.25", "40", "7025.2"},
        {"7025", "40", "7025.0"},     {"144300.5", "2", "144300.5"},  {"1825.5", "160", "1825.5"},
        {"14025.123", "20", "14025123"}, {"50100", "6", "50100.0"},   {"14025", "XXX", "14025"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.frequency);
        EXPECT_EQ(ownSpotFrequency(QString::fromLatin1(c.frequency), QString::fromLatin1(c.band)), QLatin1String(c.expected));
    }
    const QString line = ownSpotLine(QStringLiteral("14025.5"), QStringLiteral("K1ABC"), u"12:34");
    EXPECT_EQ(line, QStringLiteral("DX de MYSELF:    14025.5  K1ABC        spot by myself                 1234Z"));
    EXPECT_EQ(line.mid(26, 5), u"K1ABC");   // the call in the spot line's columns 27-38
    EXPECT_EQ(line.size(), 75);
}

} // namespace
