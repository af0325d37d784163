// The PTC-II's bytes: the commands the terminal sends, text for the air
// without anything the controller would take as a command, and the received
// stream split into text and transmit states.
#include "sidecar/digital/ptc.h"

#include <gtest/gtest.h>

using namespace tev::digital;

namespace {

TEST(PtcBytes, CommandsTheTerminalSends)
{
    EXPECT_EQ(ptc::command(u"TR 0"), QByteArray("\x1bTR 0\r"));
    const QByteArray init = ptc::initialSequence(1275, 170);
    EXPECT_TRUE(init.startsWith("\r\rESC 27\r\x1b" "DD\r\x1bPT\r\x1bLF 0\r\x1b" "BAU 45\r"));
    EXPECT_TRUE(init.contains("\x1bST 2\r\x1bTO 2\r"));
    EXPECT_TRUE(init.endsWith("\x1bMARK 1275\r\x1bSPACE  1445\r\x1bV\r\x1b" "CLR\r"));
    EXPECT_EQ(ptc::closingSequence(), QByteArray("\x1b" "DD\r\x1bPT\r\x1b" "BK 25\r\x1b" "CHO 25\r"));
    EXPECT_EQ(ptc::bpskSequence(), QByteArray("\x1b" "DD\r\x1b" "BK 25\r\x1bPSKTerm\r^X^F\x1b" "CLR\r"));
    EXPECT_TRUE(ptc::rttySequence().contains("\x1b" "Bau 45\r"));
}

TEST(PtcBytes, TypedTextNeverReachesTheCommandChannel)
{
    // ESC would start a command; 25 and 4 switch transmit and receive.
    EXPECT_EQ(ptc::airText(u"CQ \x1b" "DD\r DE DL7TEV\x19\x04\x03 K\n"), QByteArray("CQ DD\r DE DL7TEV K\n"));
    EXPECT_EQ(ptc::airText(u"M\u00fcller \u20ac"), QByteArray("M\xfcller ?"));
}

// The status comes as RS (30) and the status byte (bit 3: the controller
// sends); a byte of 200 or more without RS before it is a letter (PSK31's
// accents) or noise, never a status.
TEST(PtcBytes, ReceivedStream)
{
    ptc::Receiver rx;
    // Short reads: character by character; LF dropped; statuses in their place.
    ptc::Reading r = rx.SCSPTC_DatenEmpfang(QByteArray("K\xc8" "A\n\x1e\xd8\xd1\x1e\xd0", 9));
    ASSERT_EQ(r.events.size(), 6u);
    EXPECT_FALSE(r.block);
    EXPECT_EQ(r.events[0].text, u"K");
    EXPECT_EQ(r.events[1].text, u"\u00c8");             // 200 without RS: the letter
    EXPECT_EQ(r.events[2].text, u"A");
    EXPECT_EQ(r.events[3].transmitting, true);        // RS 0xD8: RTTY, sending
    EXPECT_EQ(r.events[4].text, u"\u00d1");             // 209, bit 3 clear, no RS: a letter, not "receive"
    EXPECT_EQ(r.events[5].transmitting, false);       // RS 0xD0: RTTY, receiving
    // RS at the end of one read frames the first byte of the next.
    r = rx.SCSPTC_DatenEmpfang(QByteArray("AB\x1e"));
    ASSERT_EQ(r.events.size(), 2u);
    r = rx.SCSPTC_DatenEmpfang(QByteArray("\xd8" "C"));
    ASSERT_EQ(r.events.size(), 2u);
    EXPECT_EQ(r.events[0].transmitting, true);
    EXPECT_EQ(r.events[1].text, u"C");
    // RS and no status byte after it (bit 7 clear): the byte is text.
    r = rx.SCSPTC_DatenEmpfang(QByteArray("\x1eX"));
    ASSERT_EQ(r.events.size(), 1u);
    EXPECT_EQ(r.events[0].text, u"X");
    // A block of more than 10 characters is one piece, a final CR cut off;
    // a status inside it still switches the state (it never sticks), its
    // accented letters stay letters.
    r = rx.SCSPTC_DatenEmpfang(QByteArray("CQ SE\xd1OR DE DL1ABC\x1e\xd8 PSE K\r"));
    ASSERT_EQ(r.events.size(), 2u);
    EXPECT_TRUE(r.block);
    EXPECT_EQ(r.events[0].text, u"CQ SE\u00d1OR DE DL1ABC PSE K");
    EXPECT_EQ(r.events[1].transmitting, true);
    EXPECT_TRUE(rx.SCSPTC_DatenEmpfang(QByteArray()).events.empty());
    // 100 KB of noise: one bounded piece of text, no status taken for text.
    QByteArray noise(100 * 1024, 'x');
    noise[500] = char(0xD0);
    r = rx.SCSPTC_DatenEmpfang(noise);
    ASSERT_EQ(r.events.size(), 1u);
    EXPECT_EQ(r.events[0].text.size(), 100 * 1024);
}

} // namespace
