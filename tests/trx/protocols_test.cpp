// Every radio family: requests to bytes, answers to frequency and mode, on
// the worked examples and edge cases of the protocols, and garbage.
#include "common/utilities.h"
#include "sidecar/trx/radio.h"
#include "tests/harness/harness.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace tev::trx;

namespace {

// QByteArray::fromHex skips characters that are not hex digits, so texts with spaces, such as
// "FEFEE00403005302 14FD", still give the intended bytes.
QByteArray hex(const char *text) { return QByteArray::fromHex(QByteArray(text)); }

// One request: the requested text, the VFO, and every step sent (hex), waits as "|".
QString sent(const Steps &steps)
{
    QStringList parts;
    for (const Step &s : steps)
        parts << QString::fromLatin1(s.bytes.toHex(' ').toUpper()) + (s.waitAfter ? QStringLiteral(" |") : QString());
    return parts.join(u' ');
}
// For text protocols the bytes of all steps are joined with no wait markers, so a test using
// sentText cannot tell a single step from several.
QString sentText(const Steps &steps)
{
    QString out;
    for (const Step &s : steps)
        out += QString::fromLatin1(s.bytes);
    return out;
}

struct ReadCase {
    const char *name;
    QByteArray answer;
    const char *frequency, *mode;
};

// Checks each answer on the same radio object, in order. Any state one read leaves behind is
// therefore seen by the next.
void checkReads(RadioProtocol &radio, std::initializer_list<ReadCase> cases)
{
    for (const ReadCase &c : cases) {
        SCOPED_TRACE(c.name);
        const Reading r = radio.read(c.answer);
        // In hertz: the expected field as the radio's MHz text, "" for none.
        const QString expected = QLatin1String(c.frequency);
        EXPECT_EQ(r.frequency, expected.isEmpty() ? std::nullopt : tev::reportedHertz(expected));
        // Every case here must be read without being flagged unreadable. The Icom answer with a
        // bad digit pair is checked apart, because it is flagged.
        EXPECT_FALSE(r.unreadable);
        EXPECT_EQ(r.mode, QLatin1String(c.mode));
    }
}

// The IF answer of a Kenwood: frequency in hertz, mode character 30, VFO character 31.
QByteArray kenwoodIf(const char *hertz11, char mode, char vfo)
{
    // Worked example: "IF" (2) plus 11 digits plus the 17-character tail gives 30 characters.
    // resize(29) drops the last zero, so the mode lands at index 29 and the VFO at 30. Adding
    // "000000;" makes 38, the size the Kenwood test checks.
    QByteArray a = QByteArray("IF") + hertz11 + "     +00000000000";
    a.resize(29, '0');
    return a + mode + vfo + "000000;";
}

TEST(Kenwood, ReadsAndRequests)
{
    auto radio = makeRadio(u"KENWOOD", u"");
    EXPECT_EQ(radio->poll().bytes, "IF;");
    // The Kenwood poll asks for the input to be cleared before sending. The Icom poll below does
    // not.
    EXPECT_TRUE(radio->poll().clearInput);
    EXPECT_TRUE(radio->setFrequency(u"14.0253", 1).empty());   // no VFO known before the first answer
    EXPECT_EQ(kenwoodIf("00014025300", '2', '0').size(), 38);
    checkReads(*radio, {
        {"14 MHz USB on A", kenwoodIf("00014025300", '2', '0'), "14.0253", "USB"},
        {"7 MHz", kenwoodIf("00007025300", '1', '0'), "7.0253", "LSB"},
        {"mode 7 reports none", kenwoodIf("00014025300", '7', '0'), "14.0253", ""},
        {"30 characters ignored", kenwoodIf("00014025300", '2', '0').left(30), "", ""},
        {"not IF", QByteArray("FA00014025300;FA00014025300;FA00014025300;"), "", ""},
    });
    struct SetCase { const char *text; int vfo; const char *expected; };
    // A megahertz text with a point, a kilohertz text with a point and a bare digit string all
    // fill the same 11-digit field. For example, "35253" becomes FA00003525300.
    for (const SetCase &c : {SetCase{"14.0253", 1, "FA00014025300;"}, SetCase{"07.0253", 1, "FA00007025300;"},
                             SetCase{"14025.3", 1, "FA00014025300;"}, SetCase{"07025.30", 1, "FA00007025300;"},
                             SetCase{"35253", 1, "FA00003525300;"}, SetCase{"14.0253", 2, "FB00014025300;"}})
        EXPECT_EQ(sentText(radio->setFrequency(QString::fromLatin1(c.text), c.vfo)), QLatin1String(c.expected)) << c.text;
    // This answer reports VFO character '1', and from then on the setter swaps the letters: a
    // request for VFO 1 goes out as FB and one for VFO 2 as FA.
    radio->read(kenwoodIf("00014025300", '2', '1'));   // now on VFO B
    EXPECT_EQ(sentText(radio->setFrequency(u"14.0253", 1)), u"FB00014025300;");
    EXPECT_EQ(sentText(radio->setFrequency(u"14.0253", 2)), u"FA00014025300;");
    EXPECT_EQ(radio->setMode(u"LSB"), "MD1;");
    EXPECT_EQ(radio->setMode(u"FSK"), "MD6;");
    EXPECT_EQ(radio->setMode(u"SSB"), "MD2;");
    // The Kenwood has no mode command for PKT, so setMode returns an empty request.
    EXPECT_EQ(radio->setMode(u"PKT"), "");
    EXPECT_EQ(radio->clearRit(), "RC;");
}

TEST(TenTec, ReadsAndRequests)
{
    auto radio = makeRadio(u"TEN-TEC", u"");
    EXPECT_EQ(radio->poll().bytes, "?A\r");
    checkReads(*radio, {
        {"00 15 66 32", QByteArray("A") + hex("00156632") + "\r\r\r", "14.0241", ""},
        {"a blank first byte counts 0", QByteArray("A") + hex("20156632") + "\r\r\r", "14.0241", ""},
        {"7 characters ignored", QByteArray("A") + hex("00156632") + "\r\r", "", ""},
    });
    EXPECT_EQ(sent(radio->setFrequency(u"14.0253", 1)), u"2A 41 14 02 53 00 0D");
    EXPECT_EQ(sent(radio->setFrequency(u"07.0253", 2)), u"2A 42 07 02 53 00 0D");
    EXPECT_EQ(sent(radio->setFrequency(u"14025.3", 1)), u"2A 41 14 02 53 00 0D");
    // The TenTec accepts "14025.3" but returns no steps for "07025.30", unlike the Kenwood, which
    // takes both.
    EXPECT_TRUE(radio->setFrequency(u"07025.30", 1).empty());
    EXPECT_EQ(radio->setMode(u"CW"), "*M33\r");
    // RTTY yields only a carriage return, with no mode command before it.
    EXPECT_EQ(radio->setMode(u"RTTY"), "\r");
    EXPECT_EQ(radio->clearRit(), "*P00\r");
}

TEST(Orion, ReadsAndRequests)
{
    auto radio = makeRadio(u"TEN-TEC-ORION", u"");
    EXPECT_EQ(radio->poll().bytes, "?RMM\r");   // the mode first, then in turn
    EXPECT_EQ(radio->poll().bytes, "?AF\r");
    EXPECT_EQ(radio->poll().bytes, "?RMM\r");
    // Mode answers carry no frequency and frequency answers no mode. An answer with a two-digit
    // mode, a refusal or an overlong field yields nothing.
    checkReads(*radio, {
        {"frequency", QByteArray("@AF14025300\r"), "14.0253", ""},
        {"7 MHz", QByteArray("@AF07025300\r"), "07.0253", ""},
        {"padded with a blank", QByteArray("@AF 7025300\r"), "07.0253", ""},
        {"mode CW", QByteArray("@RMM2\r"), "", "CW"},
        {"mode with two digits", QByteArray("@RMM23\r"), "", ""},
        {"a refusal is no frequency", QByteArray("@AFZ\r"), "", ""},
        {"more places than the field has", QByteArray("   5@AF111111111111\r"), "", ""},
    });
    // The radio's command takes hertz.
    struct SetCase { const char *text; const char *expected; };
    // The Orion sends plain hertz without padding. "7025" and "14025" are read as kilohertz, while
    // "70253" and "18253" become 7025300 and 1825300. The nine-digit "140253001" gives no command.
    for (const SetCase &c : {SetCase{"14.0253", "*AF14025300\r"}, SetCase{"07.0253", "*AF7025300\r"},
                             SetCase{"14025.3", "*AF14025300\r"}, SetCase{"07025.30", "*AF7025300\r"},
                             SetCase{"70253", "*AF7025300\r"}, SetCase{"18253", "*AF1825300\r"},
                             SetCase{"14025", "*AF14025000\r"}, SetCase{"7025", "*AF7025000\r"},
                             SetCase{"21.0745", "*AF21074500\r"}, SetCase{"140253001", ""}})
        EXPECT_EQ(sentText(radio->setFrequency(QString::fromLatin1(c.text), 1)), QLatin1String(c.expected)) << c.text;
    EXPECT_EQ(sentText(radio->setFrequency(u"14.0253", 2)), u"*BF14025300\r");
    EXPECT_EQ(radio->setMode(u"FSK"), "*RMM6\r");
    EXPECT_EQ(radio->clearRit(), "*RMR0\r");
}

TEST(Ftdx9000AndFt2000, ReadsAndRequests)
{
    // FTDX9000 and FT2000 share the 27-character answer and the FA/FB setter. They differ in mode
    // letters ('D' is AM only on the FTDX9000), in the FSK command and in clearing RIT.
    auto dx = makeRadio(u"FTDX9000", u"");
    auto ft = makeRadio(u"FT2000", u"");
    // The radio's 27 characters: IF, memory channel (3), frequency in hertz
    // (8), clarifier sign and offset (5), RX and TX clarifier, mode, VFO or
    // memory, CTCSS, "00", shift, ";".
    auto answer = [](const char *hertz8, char mode) {
        // 5 + 8 + 5 + 2 + 1 + 6 = 27 characters, matching the size checked below.
        return QByteArray("IF001") + hertz8 + "+0000" + "00" + mode + "00000;";
    };
    checkReads(*dx, {{"14 MHz", answer("14025300", '2'), "14.0253", "USB"},
                     {"7 MHz loses the leading zero", answer("07025300", '1'), "7.0253", "LSB"},
                     {"D is AM", answer("14025300", 'D'), "14.0253", "AM"},
                     {"cut short: ignored", answer("14025300", '2').left(26), "", ""}});
    EXPECT_EQ(answer("14025300", '2').size(), 27);
    checkReads(*ft, {{"14 MHz", answer("14025300", '3'), "14.0253", "CW"},
                     {"D reports no mode", answer("14025300", 'D'), "14.0253", ""},
                     {"without IF ignored", QByteArray("XX") + answer("14025300", '3'), "", ""}});
    struct SetCase { const char *text; const char *expected; };
    for (const SetCase &c : {SetCase{"14.0253", "FA14025300;"}, SetCase{"07.0253", "FA07025300;"},
                             SetCase{"14025.3", "FA14025300;"}, SetCase{"07025.30", "FA07025300;"}}) {
        EXPECT_EQ(sentText(dx->setFrequency(QString::fromLatin1(c.text), 1)), QLatin1String(c.expected)) << c.text;
        EXPECT_EQ(sentText(ft->setFrequency(QString::fromLatin1(c.text), 1)), QLatin1String(c.expected)) << c.text;
    }
    EXPECT_EQ(sentText(dx->setFrequency(u"14.0253", 2)), u"FB14025300;");
    // The four-digit kilohertz text "1825" is padded to eight hertz digits as FA01825000.
    EXPECT_EQ(sentText(ft->setFrequency(u"1825", 1)), u"FA01825000;");
    EXPECT_TRUE(dx->setFrequency(u"140253001", 1).empty());   // more than 8 digits
    EXPECT_EQ(dx->setMode(u"FSK"), "MD0;");
    EXPECT_EQ(ft->setMode(u"FSK"), "MD06;");
    EXPECT_EQ(dx->setMode(u"PKT"), "MD08;");
    EXPECT_EQ(dx->clearRit(), "RU0000;");
    EXPECT_EQ(ft->clearRit(), "RC;");
}

TEST(Icom, FramesForBothFormats)
{
    // The second argument, "5E", appears as a byte in the poll frame and in every set frame built
    // below.
    auto radio = makeRadio(u"ICOM", u"5E");
    EXPECT_EQ(radio->poll().bytes, hex("FEFE5EE003FD"));
    EXPECT_FALSE(radio->poll().clearInput);
    checkReads(*radio, {
        {"answer to the read", hex("FEFEE05E030053021400FD"), "14.0253", ""},
        {"frequency broadcast", hex("FEFE005E000050020700FD"), "7.0250", ""},
        {"mode broadcast", hex("FEFE005E010302FD"), "", "CW"},
        {"mode 20 is LSB", hex("FEFE005E012002FD"), "", "LSB"},
        {"an answer to another radio", hex("FEFEE05C030053021400FD"), "", ""},
        {"only the last 13 bytes count", hex("FEFEE05E030053021400FD") + hex("FEFEE05E0300"), "", ""},
        {"a frame cut off", hex("FEFEE05E03005302"), "", ""},
        {"more than 13 bytes, frame at the end", hex("0102030405") + hex("FEFEE05E030053021400FD"), "14.0253", ""},
    });
    // A byte that is no BCD pair: no frequency, and the link publishes the next one whatever it is.
    const Reading bad = radio->read(hex("FEFEE05E030053021A00FD"));
    EXPECT_TRUE(bad.unreadable);
    EXPECT_FALSE(bad.frequency);
    EXPECT_EQ(sent(radio->setFrequency(u"14025.3", 1)), u"FE FE 5E E0 05 00 53 02 14 00 FD");
    EXPECT_EQ(sent(radio->setFrequency(u"07025.30", 1)), u"FE FE 5E E0 05 00 53 02 07 00 FD");
    EXPECT_EQ(sent(radio->setFrequency(u"07.0253", 1)), u"FE FE 5E E0 05 00 53 02 07 00 FD");
    // On VFO 2 the frequency frame sits between two identical "07 B0" frames, each step followed
    // by a wait.
    EXPECT_EQ(sent(radio->setFrequency(u"14.0253", 2)),
              u"FE FE 5E E0 07 B0 FD | FE FE 5E E0 05 00 53 02 14 00 FD | FE FE 5E E0 07 B0 FD");
    // The Icom setter throws AppError instead of returning no steps; the garbage test below
    // catches it for the same reason.
    EXPECT_THROW(radio->setFrequency(u"14025300", 1), tev::AppError);   // eight digits: pair 9-10 missing
    EXPECT_EQ(radio->setMode(u"SSB"), hex("FEFE5EE0060101FD"));
    EXPECT_EQ(radio->setMode(u"PKT"), hex("FEFE5EE0060001FD"));
    EXPECT_TRUE(radio->clearRit().isEmpty());

    // With "04" the frames are one byte shorter: four frequency bytes, and ten bytes for the set
    // frame.
    auto old = makeRadio(u"ICOM", u"04");
    checkReads(*old, {{"four bytes", hex("FEFEE004030053021400FD").left(10) + hex("FD"), "14.0253", ""}});
    EXPECT_EQ(old->read(hex("FEFEE00403005302 14FD")).frequency, tev::Hertz(14025300));
    EXPECT_EQ(sent(old->setFrequency(u"14025.3", 1)), u"FE FE 04 E0 05 00 53 02 14 FD");
}

TEST(YaesuFiveByte, Readers)
{
    QByteArray ft1000(16, '\0');
    // Bytes 1 to 3 read big-endian are 0x1566A2, that is 1402530. In tens of hertz this is the
    // expected 14025300 Hz. The mode byte 2 expects CW.
    ft1000[1] = char(0x15), ft1000[2] = char(0x66), ft1000[3] = char(0xA2), ft1000[7] = 2;
    checkReads(*makeRadio(u"FT1000", u""), {{"15 66 A2", ft1000.left(15), "14.0253", "CW"},
                                            {"14 bytes ignored", ft1000.left(14), "", ""}});
    checkReads(*makeRadio(u"FT1000D", u""), {{"the same reader", ft1000.left(15), "14.0253", "CW"}});
    QByteArray mp(16, '\0');   // 1402540 << 4 over bytes 2-5
    // 1402540 << 4 is 0x1566AC0, which fills bytes 1 to 4 as 01 56 6A C0. The expected 14.0254 MHz
    // is 1402540 in tens of hertz.
    const quint32 v = 1402540u << 4;
    mp[1] = char(v >> 24), mp[2] = char(v >> 16), mp[3] = char(v >> 8), mp[4] = char(v), mp[7] = char(0x21);
    checkReads(*makeRadio(u"FT1000MP", u""), {{"shifted by four bits", mp, "14.0254", "USB"},
                                              {"15 bytes ignored", mp.left(15), "", ""}});
    // 1402530 << 4 is 0x1566A20, whose last byte is 0x20. The case checks that this byte counts as
    // a value, not as a blank.
    const quint32 w = 1402530u << 4;   // 14.0253: its last byte is 0x20
    mp[1] = char(w >> 24), mp[2] = char(w >> 16), mp[3] = char(w >> 8), mp[4] = char(w);
    ASSERT_EQ(quint8(mp[4]), 0x20);
    checkReads(*makeRadio(u"FT1000MP", u""), {{"a byte of 0x20", mp, "14.0253", "USB"}});
    QByteArray ft920(11, '\0');
    // 0x00D60254 is 14025300, so the FT920 reader takes bytes 1 to 4 as plain hertz.
    ft920[1] = 0x00, ft920[2] = char(0xD6), ft920[3] = 0x02, ft920[4] = 0x54;
    checkReads(*makeRadio(u"FT920", u""), {{"00 D6 02 54", ft920, "14.0253", "SSB"}});
    // With all frequency bytes zero there is no frequency, but the zero mode byte still gives a
    // mode: SSB on the FT920 and LSB on the FT100.
    checkReads(*makeRadio(u"FT920", u""), {{"frequency bytes all zero", QByteArray(10, '\0'), "", "SSB"}});
    checkReads(*makeRadio(u"FT100", u""), {{"frequency bytes all zero", QByteArray(10, '\0'), "", "LSB"}});
    ft920[3] = 0x20, ft920[4] = 0x54;   // a byte of 0x20 is 32, not a blank: 00 D6 20 54
    EXPECT_EQ(makeRadio(u"FT920", u"")->read(ft920).frequency, tev::Hertz(14032900));
    // The FT990's record: flags, channel, band-pass, frequency in bytes 6-8,
    // status, offset, the mode in byte 12 and the filter in byte 13.
    QByteArray ft990(22, '\0');
    // Zero-based indices 5 to 7 are bytes 6 to 8 of the record described above. Mode 5 expects
    // RTTY.
    ft990[5] = char(0x15), ft990[6] = char(0x66), ft990[7] = char(0xA2), ft990[11] = 5;
    checkReads(*makeRadio(u"FT990", u""), {{"bytes 6-8", ft990, "14.0253", "RTTY"}, {"21 bytes", ft990.left(21), "", ""}});
    ft990[11] = 1, ft990[12] = 0;   // USB, filter 0
    checkReads(*makeRadio(u"FT990", u""), {{"USB in byte 12", ft990, "14.0253", "USB"}});
    QByteArray ft890(8, '\0');
    // Zero-based indices 2 to 4 are the "bytes 3-5" of the case name, with mode 4 expecting FM.
    ft890[2] = char(0x15), ft890[3] = char(0x66), ft890[4] = char(0xA2), ft890[7] = 4;
    checkReads(*makeRadio(u"FT890", u""), {{"bytes 3-5", ft890, "14.0253", "FM"}});
    // The FT897 answer is four digit pairs followed by a mode byte, so "01 40 25 30" is 14.0253
    // MHz. Four bytes alone are not read.
    checkReads(*makeRadio(u"FT897", u""), {{"00 70 25 30 01", hex("0070253001"), "7.0253", "USB"},
                                           {"14 MHz", hex("014025300A"), "14.0253", "RTTY"},
                                           {"four bytes ignored", hex("00702530"), "", ""}});
    for (const char *type : {"FT817", "FT857", "FT897"})   // 14.020.00: a BCD pair "20"
        checkReads(*makeRadio(QString::fromLatin1(type), u""), {{"01 40 20 00", hex("0140200001"), "14.0200", "USB"}});
    QByteArray ft100 = hex("00" "00AB3510" "01" "00000000");
    checkReads(*makeRadio(u"FT100", u""), {{"00 AB 35 10", ft100, "14.0253", "USB"}, {"9 bytes", ft100.left(9), "", ""}});
}

TEST(YaesuFiveByte, Requests)
{
    // The FT1000, FT920 and FT990 send the frequency digit pairs lowest first, and the FT817 and
    // FT897 highest first. For VFO 2 some types change only the last byte, while others send three
    // steps with waits. The ten-digit text gives nothing.
    struct Case { const char *type, *text; int vfo; const char *expected; };
    const Case cases[] = {
        {"FT1000", "14.0253", 1, "30 25 40 01 0A"},   {"FT920", "14.0253", 1, "30 25 40 01 0A"},
        {"FT990", "14.0253", 1, "30 25 40 01 0A"},    {"FT1000", "07025.30", 1, "30 25 70 00 0A"},
        {"FT817", "14.0253", 1, "01 40 25 30 01"},    {"FT817", "07025.30", 1, "00 70 25 30 01"},
        {"FT920", "144.1234", 1, "40 23 41 14 0A"},   {"FT990", "144.1234", 1, "40 23 41 14 0A"},
        {"FT897", "144.1234", 1, "14 41 23 40 01"},   {"FT1000", "14.0253", 2, "30 25 40 01 8A"},
        {"FT920", "14.0253", 2, "30 25 40 01 8A"},
        {"FT990", "14.0253", 2, "30 25 40 01 05 | 30 25 40 01 0A | 30 25 40 00 05"},
        {"FT890", "14.0253", 2, "30 25 40 01 05 | 30 25 40 01 0A | 30 25 40 00 05"},
        {"FT100", "14.0253", 2, "30 25 40 01 05 | 30 25 40 01 0A | 30 25 40 00 05"},
        {"FT857", "14.0253", 2, "30 30 30 30 81 | 01 40 25 30 01 | 30 30 30 30 81"},
        {"FT1000", "1234567890", 1, ""},
    };
    // Each case builds a new radio, so no VFO or other state carries over from the case before.
    for (const Case &c : cases)
        EXPECT_EQ(sent(makeRadio(QString::fromLatin1(c.type), u"")->setFrequency(QString::fromLatin1(c.text), c.vfo)),
                  QLatin1String(c.expected)) << c.type << " " << c.text;

    EXPECT_EQ(makeRadio(u"FT990", u"")->setMode(u"RTTY"), hex("000000000C"));
    EXPECT_EQ(makeRadio(u"FT1000", u"")->setMode(u"PKT"), hex("0000000A0C"));
    EXPECT_EQ(makeRadio(u"FT920", u"")->setMode(u"CW"), hex("000000020C"));
    EXPECT_EQ(makeRadio(u"FT817", u"")->setMode(u"FM"), hex("0800000007"));
    EXPECT_EQ(makeRadio(u"FT100", u"")->setMode(u"RTTY"), hex("000000050C"));
    EXPECT_EQ(makeRadio(u"FT1000", u"")->clearRit(), hex("000000FF09"));
    EXPECT_EQ(makeRadio(u"FT847", u"")->clearRit(), hex("00000000F5"));
    EXPECT_TRUE(makeRadio(u"FT100", u"")->clearRit().isEmpty());
    // Only some types have a start command: the FT847's is five zero bytes, while the FT817's is
    // empty.
    EXPECT_EQ(makeRadio(u"FT847", u"")->startCommand(), hex("0000000000"));
    EXPECT_TRUE(makeRadio(u"FT817", u"")->startCommand().isEmpty());
    struct PollCase { const char *type, *bytes; };
    for (const PollCase &p : {PollCase{"FT1000", "0000000210"}, PollCase{"FT990", "0000000010"}, PollCase{"FT920", "0000000210"},
                              PollCase{"FT890", "0000000210"}, PollCase{"FT817", "0000000003"}, PollCase{"FT100", "0000000010"}})
        EXPECT_EQ(makeRadio(QString::fromLatin1(p.type), u"")->poll().bytes, hex(p.bytes)) << p.type;
}

TEST(Radios, TypesAndGroups)
{
    // The list holds 34 type names. Some of them, such as "NONE" below, give no radio from
    // makeRadio.
    EXPECT_EQ(kRadioTypes.size(), 34u);
    EXPECT_EQ(radioGroup(u"FT1000D"), u"FT1000");
    EXPECT_EQ(radioGroup(u"FT840"), u"FT890");
    EXPECT_EQ(radioGroup(u"FT847"), u"FT817");
    // The lower-case "kenwood" gives no radio while "KENWOOD" does, so type names must match
    // exactly.
    for (const char16_t *none : {u"NONE", u"JST", u"FT767", u"ICOM on PTC-II", u"FT817 on PTC-II", u"kenwood"})
        EXPECT_EQ(makeRadio(none, u""), nullptr) << QStringView(none).toString().toStdString();
}

// Thousands of random byte strings through every reader: no crash, no hang.
TEST(Radios, GarbageNeverHurts)
{
    // The fixed seed makes every run feed the same bytes, so a failure can be repeated.
    QRandomGenerator random(2026);
    for (const char *type : kRadioTypes) {
        auto radio = makeRadio(QString::fromLatin1(type), u"5E");
        if (!radio)
            continue;
        for (int i = 0; i < 3000; ++i) {
            // Lengths run from 0 to 63 bytes, including empty input.
            QByteArray junk(int(random.bounded(64)), '\0');
            for (char &c : junk)
                c = char(random.bounded(256));
            // Every seventh string begins like a Kenwood IF answer or an Icom frame, so readers
            // also get input that looks like the start of a real answer.
            if (i % 7 == 0)
                junk.prepend(i % 2 ? "IF" : "\xFE\xFE\xE0\x5E\x03");
            radio->read(junk);
            try {
                // The requested text is the hex of the junk cut to i % 12 characters, which is
                // empty when i is a multiple of 12. The VFO alternates between 1 and 2.
                radio->setFrequency(QString::fromLatin1(junk.toHex().left(i % 12)), 1 + i % 2);
            } catch (const tev::AppError &) {
                // the ICOM setter's reported conversion failure
            }
        }
    }
}

// A requested frequency is digits and points; anything else (a spot line's
// ";" and a command behind it, a line end) goes to no radio at all.
TEST(Radios, ARequestThatIsNoFrequencySendsNothing)
{
    for (const char *type : kRadioTypes) {
        auto radio = makeRadio(QString::fromLatin1(type), u"5E");
        if (!radio)
            continue;
        // This IF answer is read first because a Kenwood returns nothing for any request until it
        // knows its VFO. Without it, the empty checks would pass for that reason alone.
        radio->read("IF00014025300     +00000000002000000 ;");   // a Kenwood knows its VFO from this
        for (const char16_t *request : {u"14025;PS0", u"14.0253\r\nFA", u"14 025", u"1402x", u"-14025",
                                              u"8.29999100000000000000000000000000000000001"}) {
            try {
                EXPECT_TRUE(radio->setFrequency(request, 1).empty()) << type << " " << QStringView(request).toString().toStdString();
            } catch (const tev::AppError &) {
                ADD_FAILURE() << type << ": an error for a request it should have left alone";
            }
        }
        // A valid frequency must produce steps on every type. This shows the empty results above
        // come from the requests' text and not from a radio that sends nothing.
        EXPECT_FALSE(radio->setFrequency(u"14.0253", 1).empty()) << type;
    }
}

} // namespace
