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

TEST(PtcBytes, ReceivedStream)
{
    // Short reads: character by character; LF and 30 dropped; status bytes in their place.
    ptc::Reading r = ptc::SCSPTC_DatenEmpfang(QByteArray("K\xc8" "A\n\x1e\xd0", 6));
    ASSERT_EQ(r.events.size(), 4u);
    EXPECT_FALSE(r.block);
    EXPECT_EQ(r.events[0].text, u"K");
    EXPECT_EQ(r.events[1].transmitting, true);    // 200 (0xC8): bit 3 set
    EXPECT_EQ(r.events[2].text, u"A");
    EXPECT_EQ(r.events[3].transmitting, false);   // 208 (0xD0): bit 3 clear
    // A block of more than 10 characters is one piece, a final CR cut off;
    // a status byte inside it still switches the state (it never sticks).
    r = ptc::SCSPTC_DatenEmpfang(QByteArray("CQ CQ DE DL1ABC\xc8 PSE K\r", 23));
    ASSERT_EQ(r.events.size(), 2u);
    EXPECT_TRUE(r.block);
    EXPECT_EQ(r.events[0].text, u"CQ CQ DE DL1ABC PSE K");
    EXPECT_EQ(r.events[1].transmitting, true);
    EXPECT_TRUE(ptc::SCSPTC_DatenEmpfang(QByteArray()).events.empty());
    // 100 KB of noise: one bounded piece of text, no status taken for text.
    QByteArray noise(100 * 1024, 'x');
    noise[500] = char(0xC0);   // 192: text, not a status byte
    r = ptc::SCSPTC_DatenEmpfang(noise);
    ASSERT_EQ(r.events.size(), 1u);
    EXPECT_EQ(r.events[0].text.size(), 100 * 1024);
}

} // namespace
