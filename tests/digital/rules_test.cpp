// The terminal's small rules: the callsign shape and a clicked word, the Auto
// CQ clock and its captions, MMTTY's message words, and fldigi's XML-RPC
// against answers recorded from fldigi 4.1.
#include "sidecar/digital/autocq.h"
#include "sidecar/digital/detection.h"
#include "sidecar/digital/mmtty.h"
#include "sidecar/digital/xmlrpc.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace tev::digital;

namespace {

TEST(CallsignShape, RealCallsAndTheWordsAroundThem)
{
    struct Case {
        // call is the result of the shape check and clickedCall that of the clicked-word check.
        // The two differ in one case only.
        const char *word;
        bool call, clickedCall;
    };
    // Digit-first prefixes, portable and area suffixes, and calls with more digits pass. Reports,
    // Q-codes, numbers, digit-led words, punctuation, the empty word and a 16-character word do
    // not. K1TOO passes the shape check but is no clicked call.
    const Case cases[] = {
        {"K1ABC", true, true},     {"DL7TEV", true, true},   {"4X1AB", true, true},   {"2E0ABC", true, true},
        {"DL7TEV/P", true, true},  {"K1ABC/3", true, true},  {"OE2016A", true, true},
        {"G4A", true, true},       {"W1AW", true, true},
        {"5NN", false, false},     {"TU", false, false},     {"TEST", false, false},  {"CQWW", false, false},
        {"599", false, false},     {"001", false, false},    {"12AB", false, false},  {"5ABC", false, false},
        {"K1-ABC", false, false},  {"DL7TEV.", false, false}, {"UR599", false, false}, {"K1TOO", true, false},
        {"", false, false},        {"ABCDEFGHIJ1KLMNO", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.word);
        const QString w = QLatin1String(c.word);
        EXPECT_EQ(Callsign_Shape_Check(w), c.call);
        EXPECT_EQ(clickedWordIsCall(w), c.clickedCall);
    }
}

TEST(AutoCq, CallsThenCountsDownFromTheEndOfEachTransmission)
{
    // The C locale makes the captions use a dot as the decimal point, whatever the system locale
    // is.
    QLocale::setDefault(QLocale::c());
    AutoCq a;
    // Switching off an idle Auto CQ leaves it off, with the plain caption, and nothing is sent.
    a.switchOff(3);
    EXPECT_FALSE(a.on());
    EXPECT_EQ(a.caption(), u"Auto&CQ");
    EXPECT_FALSE(a.tick(false));

    a.switchOn(3);
    // The first tick after switching on sends at once.
    ASSERT_TRUE(a.tick(false));          // the first call at once
    EXPECT_EQ(a.caption(), u"&CQ On");
    // halfSecond(true) means transmitting, which holds the countdown and keeps the caption
    // unchanged.
    for (int i = 0; i < 4; ++i) {        // while it is transmitted nothing counts
        a.halfSecond(true);
        EXPECT_FALSE(a.tick(true));
        EXPECT_EQ(a.caption(), u"&CQ On");
    }
    QStringList captions;
    int sent = 0;
    // After the transmission ends, five half-seconds show 2.5 s down to 0.5 s, and the sixth tick
    // sends.
    for (int i = 0; i < 6; ++i) {
        a.halfSecond(false);
        if (a.tick(false))
            ++sent;
        else
            captions << a.caption();
    }
    EXPECT_EQ(captions, (QStringList{u"&CQ 2.5s"_qs, u"&CQ 2s"_qs, u"&CQ 1.5s"_qs, u"&CQ 1s"_qs, u"&CQ 0.5s"_qs}));
    EXPECT_EQ(sent, 1);                  // three seconds after the end of the first
    EXPECT_FALSE(a.tick(false));         // never twice in one moment
    a.switchOff(3);
    EXPECT_FALSE(a.tick(false));
    // Switched off with 3, the countdown reads 6, one step per half-second.
    EXPECT_EQ(a.countdown(), 6);
}

TEST(MmttyMessages, WordsAndCommandLine)
{
    // Packs the first value into the high 16 bits and the second into the low 16 bits.
    EXPECT_EQ(mmtty::words(100, 200), 100 * 65536 + 200);
    EXPECT_EQ(mmtty::words(20, -5), 20 * 65536 + 0xFFFB);   // left of the screen: the low 16 bits
    // Both halves are 0xFFFF, so the result is the full 32-bit value.
    EXPECT_EQ(mmtty::words(-1, -1), 0xFFFFFFFFLL);
    // The number is written in upper-case hexadecimal after -h.
    EXPECT_EQ(mmtty::startArguments(true, 0x1A2B3C), (QStringList{u"-r"_qs, u"-d"_qs, u"-Z"_qs, u"-h1A2B3C"_qs}));
    // With false, the second argument is -a instead of -d.
    EXPECT_EQ(mmtty::startArguments(false, 0x10000).at(1), u"-a");
    // The NUL, backspace and escape codes are not shown, while a letter and CR are.
    for (int code : {0, 8, 27})
        EXPECT_FALSE(mmtty::shownCharacter(code)) << code;
    EXPECT_TRUE(mmtty::shownCharacter('A'));
    EXPECT_TRUE(mmtty::shownCharacter('\r'));
}

TEST(FldigiXmlRpc, CallsAndRecordedAnswers)
{
    // <, > and & must become entities inside the string; ^r passes through unchanged.
    const QByteArray call = xmlrpc::methodCall(QStringLiteral("text.add_tx"), {QStringLiteral("CQ <TEST> & ^r")});
    EXPECT_TRUE(call.contains("<methodName>text.add_tx</methodName>"));
    EXPECT_TRUE(call.contains("<value><string>CQ &lt;TEST&gt; &amp; ^r</string></value>"));
    const QByteArray ints = xmlrpc::methodCall(QStringLiteral("text.get_rx"), {10, 5});
    EXPECT_TRUE(ints.contains("<param><value><int>10</int></value></param><param><value><int>5</int></value></param>"));

    // The cases cover a value with no type read as a string, i4, base64 decoded to bytes, an empty
    // value giving a null QVariant, a fault giving its faultString, a boolean, a cut-off body and
    // a body that is not XML.
    struct Case {
        const char *body;
        bool ok;
        QVariant value;
        const char *fault;
    };
    const Case cases[] = {
        {"<?xml version=\"1.0\"?>\r\n<methodResponse><params><param>\r\n\t<value>fldigi 4.1.23</value>\r\n"
         "</param></params></methodResponse>\r\n",
         true, QStringLiteral("fldigi 4.1.23"), ""},
        {"<?xml version=\"1.0\"?>\r\n<methodResponse><params><param>\r\n\t<value><i4>147</i4></value>\r\n"
         "</param></params></methodResponse>\r\n",
         true, 147, ""},
        {"<?xml version=\"1.0\"?>\r\n<methodResponse><params><param>\r\n\t<value><base64>Q1EgVEVTVA==</base64></value>\r\n"
         "</param></params></methodResponse>\r\n",
         true, QByteArray("CQ TEST"), ""},
        {"<?xml version=\"1.0\"?>\r\n<methodResponse><params><param>\r\n\t<value></value>\r\n"
         "</param></params></methodResponse>\r\n",
         true, QVariant(), ""},
        {"<?xml version=\"1.0\"?>\r\n<methodResponse><fault>\r\n\t<value><struct><member><name>faultCode</name><value>"
         "<i4>-1</i4></value></member><member><name>faultString</name><value>no.such: unknown method name</value>"
         "</member></struct></value>\r\n</fault></methodResponse>\r\n",
         false, QVariant(), "no.such: unknown method name"},
        {"<methodResponse><params><param><value><boolean>1</boolean></value></param></params></methodResponse>", true,
         true, ""},
        {"<methodResponse><params><param><value><int>12", false, QVariant(), "unreadable"},   // cut off
        {"HTTP/1.1 500", false, QVariant(), "unreadable"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body);
        const xmlrpc::Response r = xmlrpc::parseResponse(QByteArray(c.body));
        EXPECT_EQ(r.ok, c.ok);
        // The value is compared only for answers that were read as ok.
        if (c.ok) {
            EXPECT_EQ(r.value, c.value);
        }
        // A case with a fault must match its start. A case without one must leave fault empty.
        if (*c.fault)
            EXPECT_TRUE(r.fault.startsWith(QLatin1String(c.fault))) << r.fault.toStdString();
        else
            EXPECT_TRUE(r.fault.isEmpty()) << r.fault.toStdString();
    }

    // Whatever answers on fldigi's port: an answer nested 40,000 deep within
    // the size limit (one stack frame a level before) and one over the size
    // limit are refused, not followed.
    QByteArray deep = "<methodResponse><params><param><value>";
    for (int i = 0; i < 40000; ++i)
        deep += "<struct><member><value>";
    // The deep answer stays under the size limit, so its refusal must come from the depth check.
    ASSERT_LT(deep.size(), xmlrpc::kMaxResponseBytes);
    const xmlrpc::Response nested = xmlrpc::parseResponse(deep);
    EXPECT_FALSE(nested.ok);
    EXPECT_TRUE(nested.fault.contains(u"nested deeper")) << nested.fault.toStdString();
    // The string alone is as long as the limit, so with the wrapper the body is over it.
    const QByteArray huge = "<methodResponse><params><param><value><string>" + QByteArray(xmlrpc::kMaxResponseBytes, 'x')
        + "</string></value></param></params></methodResponse>";
    const xmlrpc::Response tooLong = xmlrpc::parseResponse(huge);
    EXPECT_FALSE(tooLong.ok);
    EXPECT_TRUE(tooLong.fault.contains(u"too long")) << tooLong.fault.left(80).toStdString();
}

} // namespace
