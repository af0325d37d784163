// The recognisers of the received text, fed character by character as a
// modem delivers RTTY: callsigns at word ends, master-list calls inside
// run-together text, the contest exchange after the report, QTC lines.
#include "sidecar/digital/qtc.h"
#include "sidecar/digital/recognisers.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

using namespace tev::digital;

namespace {

// The received text and the recognisers as the terminal runs them.
struct Receiver {
    // The tests read text() to see what the recognisers made of the input, including the blanks
    // they insert and the capitals they write.
    ReceivedText text;
    // One instance lives across all characters, so what it keeps between characters, such as the
    // master list loaded through master(), carries over from one receive() call to the next.
    Recognisers recognisers;
    // The callbacks set in the constructor capture this, so a copy of a Receiver would still read
    // the original's tables.
    DetectionContext context;
    QHash<QString, CallVerdict> verdicts;          // calls the log knows; others are not worked
    QHash<QString, QString> fromLog;               // DATAFROMLOG
    std::map<QString, QString> states;             // state list: word -> state
    // QTCs already exchanged per call. A call that is not in the table gets 0 from value(), which
    // the QTC test expects to show nothing.
    QHash<QString, int> qtcs;
    // Every key and value handed to the host across all results, in the order written. host()
    // reads the last write of a key from it.
    std::vector<std::pair<QString, QString>> toHost;
    std::vector<Span> styled;                      // every span a rewrite wrote, in order
    // OR'ed over every result, so once any result asks for Auto CQ to stop, it stays true for the
    // rest of the Receiver's life.
    bool autoCqOff = false;
    // Holds the last non-empty detectedCall. An empty one from a later result does not clear it.
    QString detected;

    Receiver()
    {
        // The own call is set so that the tests can check it is never coloured or cut out.
        context.ownCall = QStringLiteral("DL7TEV");
        // The default time. The exchange cases around midnight override it.
        context.actualUtc = QStringLiteral("12:30");
        // A call missing from verdicts is judged status 1 and not multi, which the word-end test
        // shows as Normal.
        context.judge = [this](const QString &call) { return verdicts.value(call, CallVerdict{1, false}); };
        context.fromLog = [this](const QString &key) { return fromLog.value(key); };
        context.qtcCount = [this](const QString &call) { return qtcs.value(call); };
        // Gives a state only for states.ini and country K, and only for a word in states; every
        // other query gives UNKNOWN.
        context.stateList = [this](const QString &file, const QString &country, const QString &word) {
            auto it = states.find(word);
            return file == u"states.ini" && country == u"K" && it != states.end() ? it->second : QStringLiteral("UNKNOWN");
        };
        // The preamble plus its line end already passes the 20-character threshold, so every
        // character a test sends is seen by both passes in receive().
        receive(QStringLiteral("RYRYRYRYRYRYRYRYRYRYRY\r"));   // the recognisers start after 20 characters
        // Whatever the preamble itself triggered is dropped, so the tests count only writes and
        // spans caused by their own text.
        toHost.clear();
        styled.clear();
    }

    // Merges one result into the collected state. Only spans with a style other than Base are
    // kept, so a rewrite that only re-inserts plain text leaves styled empty.
    void take(const Detected &d)
    {
        toHost.insert(toHost.end(), d.toHost.begin(), d.toHost.end());
        for (const TailRewrite &r : d.rewrites)
            for (const Span &s : r.spans)
                if (s.style != RxStyle::Base)
                    styled.push_back(s);
        // OR, not assignment: a later result without the flag must not clear an earlier request.
        autoCqOff |= d.autoCqOff;
        if (!d.detectedCall.isEmpty())
            detected = d.detectedCall;
    }

    // Feeds the text one character at a time, as a modem delivers it, rather than as one block.
    void receive(const QString &received)
    {
        for (QChar ch : received) {
            // A single character may become a longer piece, since a CR is stored as CR LF (the
            // word-end test expects this). This is why after() is given piece.size() rather than
            // 1.
            const QString piece = ReceivedText::lineEnds(QStringView(&ch, 1));
            // before() sees the text without the new piece and after() sees it with the piece.
            // Both run only once the text is longer than 20 characters.
            if (text.text().size() > 20)
                take(recognisers.before(text, piece, context));
            text.addText(piece, false, false);
            // Checked again, because adding the piece can carry the text across the threshold.
            if (text.text().size() > 20)
                take(recognisers.after(text, piece.size(), context));
        }
    }

    // Returns the last value written for key. The dash stands for "never written", which keeps it
    // apart from a write of an empty string.
    QString host(const char *key) const
    {
        QString v = QStringLiteral("-");   // not written
        for (const auto &[k, value] : toHost)
            if (k == QLatin1String(key))
                v = value;
        return v;
    }
    // Used only to print the end of the text when an expectation fails.
    QString tail(qsizetype n) const { return text.text().right(n); }
};

TEST(WordEnd, CallsignsAreColouredByStatusAndTakenAfterDe)
{
    struct Case {
        const char *received;
        CallVerdict verdict;       // of DL1ABC
        const char *rxCall;        // the host's field
        bool takeOver;
        const char *expectRxCall;  // "-": not written
        RxStyle style;
    };
    // Status 1 is Normal, 2 is Worked, 1 with multi is Multi, 3 is Dupe and 0 gives no style.
    // RXCALL is written only when DE comes before the call, take-over is on, the host's field is
    // empty and the call is not a dupe.
    const Case cases[] = {
        {"CQ TEST DE DL1ABC ", {1, false}, "", true, "DL1ABC", RxStyle::Normal},
        {"CQ TEST DE DL1ABC\r", {2, false}, "", true, "DL1ABC", RxStyle::Worked},
        {"CQ TEST DE DL1ABC ", {1, true}, "", true, "DL1ABC", RxStyle::Multi},
        {"CQ TEST DE DL1ABC ", {3, false}, "", true, "-", RxStyle::Dupe},       // a dupe is not taken
        {"CQ TEST DE DL1ABC ", {1, false}, "K1XX", true, "-", RxStyle::Normal}, // the host has a call
        {"CQ TEST DE DL1ABC ", {1, false}, "", false, "-", RxStyle::Normal},    // take-over off
        {"UR 599 DL1ABC ", {1, false}, "", true, "-", RxStyle::Normal},         // no DE before it
        {"cq test de dl1abc ", {1, false}, "", true, "DL1ABC", RxStyle::Normal}, // PSK in small letters
        {"CQ TEST DE DL1ABC ", {0, false}, "", true, "DL1ABC", RxStyle::Base},  // no call list: no style
    };
    // A fresh Receiver per case, so no colour, write or flag leaks from one case into the next.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.received);
        Receiver r;
        r.verdicts[QStringLiteral("DL1ABC")] = c.verdict;
        r.context.rxCall = QLatin1String(c.rxCall);
        r.context.callTakeOver = c.takeOver;
        r.receive(QLatin1String(c.received));
        EXPECT_EQ(r.host("RXCALL"), QLatin1String(c.expectRxCall));
        // Every case stops Auto CQ, even with no DE, take-over off or a dupe, whereas the
        // non-callsign words in the next test never do.
        EXPECT_TRUE(r.autoCqOff);
        if (c.style == RxStyle::Base) {
            EXPECT_TRUE(r.styled.empty());
        } else {
            // Exactly one coloured span, the call itself. The words around it get none.
            ASSERT_EQ(r.styled.size(), 1u);
            EXPECT_EQ(r.styled[0].text, u"DL1ABC");
            EXPECT_EQ(r.styled[0].style, c.style);
        }
        // The text reads as received, the call in capitals.
        EXPECT_TRUE(r.text.text().toUpper().endsWith(QString::fromLatin1(c.received).toUpper().replace(QStringLiteral("\r"), QStringLiteral("\r\n"))));
        // detectedCall is set only for status 1 or 2. A dupe (3) and a call with no list (0) leave
        // it empty.
        EXPECT_EQ(r.detected, c.verdict.status == 1 || c.verdict.status == 2 ? u"DL1ABC" : u"");
    }
}

TEST(WordEnd, WordsThatAreNoCallsignsStayAsTheyAre)
{
    // Reports, Q-codes, a word with a digit, the own call, a word with a star, numbers only, a
    // question, and an over-long word after DE. None of them may be coloured, taken or stop Auto
    // CQ.
    for (const char *text : {"UR 5NN 5NN ", "QRZ QRZ ", "TEST1 ", "DL7TEV ", "D*1A ", "599 001 ", "AGN? ",
                             "DE 12345678901234ABC "}) {
        SCOPED_TRACE(text);
        Receiver r;
        r.receive(QLatin1String(text));
        EXPECT_TRUE(r.styled.empty());
        EXPECT_EQ(r.host("RXCALL"), u"-");
        EXPECT_FALSE(r.autoCqOff);
    }
}

TEST(WordEnd, Contest119ShowsTheQtcsAlreadyExchanged)
{
    Receiver r;
    r.context.contest = 119;
    // With three QTCs, the call is followed by the note shown below, padded with blanks on both
    // sides.
    r.qtcs[QStringLiteral("DL1ABC")] = 3;
    r.receive(QStringLiteral("DE DL1ABC K1XYZ "));
    EXPECT_TRUE(r.text.text().endsWith(u"DE DL1ABC  (QTC: 3)   K1XYZ "));   // K1XYZ has none
}

// The master list as the terminal has it: MasterRTTY.dat indexed into MasterRTTY.str and loaded.
void loadMaster(MasterCalls &master, const QTemporaryDir &dir, const QByteArray &listLines)
{
    // The list file is written into the temporary folder each time, so reusing one folder across
    // cases rewrites the same files.
    QFile dat(dir.filePath(QStringLiteral("MasterRTTY.dat")));
    ASSERT_TRUE(dat.open(QIODevice::WriteOnly));
    dat.write(listLines);
    dat.close();
    std::vector<int> numbers;
    // The callback fires once per line, comment lines included, as the count against the newlines
    // below shows. The calls it returns are what the index is built from.
    const std::optional<QString> calls =
        MasterCalls::readList(dat.fileName(), [&](int n, const QString &) { numbers.push_back(n); });
    // readList gives no value when the file cannot be read; the missing-index test relies on this.
    ASSERT_TRUE(calls);
    EXPECT_EQ(numbers.size(), std::size_t(listLines.count('\n')));
    // The order matters: the list is read first, then the index is written from it, and only the
    // index is loaded.
    ASSERT_TRUE(MasterCalls::writeIndex(dir.filePath(QStringLiteral("MasterRTTY.str")), *calls));
    ASSERT_TRUE(master.load(dir.filePath(QStringLiteral("MasterRTTY.str"))));
}

TEST(MasterCalls, AKnownCallInsideRunTogetherTextIsCutOut)
{
    QTemporaryDir dir;
    struct Case {
        const char *received, *expectTail;
        const char *styledCall;   // cut out and coloured
        int hits;
    };
    // A call glued to other letters is cut out with blanks around it. A call that already stands
    // alone, or that is portable, is left to the word-end recogniser, and the own call is never
    // cut out.
    const Case cases[] = {
        {"QRL XXDL1ABCYY ", "XX DL1ABC YY ", "DL1ABC", 1},
        {"TU 5NNK1ABTU TU", "5NN K1AB TU TU", "K1AB", 1},            // four characters, found three later
        {"ZZDL1ABCZZ DDL1ABCX ", "ZZ DL1ABC ZZ D DL1ABC X ", "DL1ABC", 2},
        {"\rXDL1ABCY ", "X DL1ABC Y ", "DL1ABC", 1},
        {"QSL DL1ABC/P ", "QSL DL1ABC/P ", "DL1ABC", 0},              // a portable call is the word end's
        {"CQ OE3XYZ OE3XYZ ", "CQ OE3XYZ OE3XYZ ", "OE3XYZ", 2},      // blanks around: the word end's, as a dupe
        {"TUDL7TEVABC ", "TUDL7TEVABC ", "DL7TEV", 0},                 // the own call is never cut out
        {"dl1abcde k ", "\nDL1ABC de k ", "DL1ABC", 1},               // at a line's start, run together with "de"
        {"CQ DL1ABCDE K", "CQ DL1ABC DE K", "DL1ABC", 1},              // run together on one side
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.received);
        Receiver r;
        // The list has one comment line and four calls.
        loadMaster(r.recognisers.master(), dir, "# Release 2026.12 by K6TU\nDL1ABC\r\nK1AB\r\nOE3XYZ\r\nDL7TEV\r\n");
        EXPECT_EQ(r.recognisers.master().size(), 4);   // the comment line names no calls
        // This call is made a dupe, so its spans carry the Dupe style; the checks at the end of
        // the loop skip it for that reason.
        r.verdicts[QStringLiteral("OE3XYZ")] = {3, false};
        r.receive(QLatin1String(c.received));
        EXPECT_TRUE(r.text.text().endsWith(QLatin1String(c.expectTail))) << qPrintable(r.tail(30));
        // Counts only the coloured spans whose text is exactly the expected call.
        const auto hits = std::count_if(r.styled.begin(), r.styled.end(),
                                        [&](const Span &s) { return s.text == QLatin1String(c.styledCall); });
        EXPECT_EQ(hits, c.hits);
        // A cut-out call that is not a dupe is coloured Normal last and becomes detectedCall, yet
        // RXCALL stays unwritten.
        if (c.hits > 0 && QLatin1String(c.styledCall) != u"OE3XYZ") {
            EXPECT_EQ(r.styled.back().style, RxStyle::Normal);
            EXPECT_EQ(r.detected, QLatin1String(c.styledCall));
            EXPECT_EQ(r.host("RXCALL"), u"-");   // never handed to the host by itself
        }
    }
}

// With no index, load() fails and the recogniser stays off, so run-together text passes through
// without blanks inserted.
TEST(MasterCalls, AMissingIndexLeavesTheRecognitionOff)
{
    QTemporaryDir dir;
    MasterCalls m;
    EXPECT_FALSE(m.load(dir.filePath(QStringLiteral("MasterRTTY.str"))));
    EXPECT_FALSE(m.loaded());
    // A missing list file gives no value either, rather than an empty list.
    EXPECT_FALSE(MasterCalls::readList(dir.filePath(QStringLiteral("MasterRTTY.dat"))));
    Receiver r;
    r.receive(QStringLiteral("XXDL1ABCYY "));
    EXPECT_TRUE(r.text.text().endsWith(u"XXDL1ABCYY "));
}

// Contest exchanges received after the report, as RTTY prints them with its noise.
TEST(Exchange, EachContestFindsItsExchangeInNoisyText)
{
    // utc and rxDxcc have defaults, so most cases run at 12:30 from a country outside the state
    // lists.
    struct Case {
        int contest;
        const char *received;
        const char *ex1, *ex2, *ex3;   // "-": not written
        const char *utc = "12:30";
        const char *rxDxcc = "DL";
    };
    // Serials are padded to three digits, for example 7 to 007. Letters that noise left in letters
    // shift are read as figures: QWE gives 123. A time near actualUtc, even across midnight (2355
    // at 00:01), goes to EXCHANGE3, while 1500 at 12:30 stays a serial. Two-digit years expand: 95
    // to 1995, 05 to 2005. A year after the current one is skipped for the next number, as with
    // 2031 followed by 88.
    const Case cases[] = {
        {301, "DL7TEV 599 TTT TU ", "555", "-", "-"},                  // letters shift: TTT is 555
        {301, "UR 5NN 001 001 ", "001", "-", "-"},
        {301, "K1XX UR599 12-12 BK ", "012", "-", "-"},
        {301, "599 0123 TU ", "123", "-", "-"},
        {301, "599 QWE ", "123", "-", "-"},
        {119, "TU 599 7 ", "007", "-", "-"},
        {304, "599 1234 042 ", "-", "042", "1234"},
        {304, "599 0003 042 ", "-", "042", "0003", "23:58"},            // a time just after midnight
        {304, "599 2355Z 17 ", "-", "017", "2355", "00:01"},
        {304, "599 1500 ", "-", "1500", "-"},                           // not our time: a serial
        {308, "599 14 2359Z ", "-", "14", "2359", "00:02"},
        {308, "599 5 ", "-", "05", "-"},
        {307, "599 15 123 ", "-", "123", "15"},
        {307, "599 45 ", "-", "045", "-"},
        {312, "599 95 ", "1995", "-", "-"},
        {312, "599 05 ", "2005", "-", "-"},
        {312, "599 20 ", "2020", "-", "-"},
        {312, "599 1987 ", "1987", "-", "-"},
        {312, "599 2026 ", "2026", "-", "-"},
        {312, "599 2031 88 ", "1988", "-", "-"},                        // a year to come is no year licensed
        {316, "599 73 ", "73", "-", "-"},
        {317, "599 5 ", "05", "-", "-"},
        {317, "599 45 14 ", "14", "-", "-"},
        {315, "599 DL05 ", "DL05", "-", "-"},
        {302, "599 ##~~ ", "-", "-", "-"},
        {100, "599 001 ", "-", "-", "-"},                               // no contest
    };
    for (const Case &c : cases) {
        // The trace names both the contest and the text, since the same text means different
        // things in different contests.
        SCOPED_TRACE(std::to_string(c.contest) + " " + c.received);
        Receiver r;
        r.context.contest = c.contest;
        // autoReport and a call in the host's entry are both set, because the next test shows that
        // nothing is written without the call.
        r.context.autoReport = true;
        r.context.rxCall = QStringLiteral("K1XX");
        r.context.actualUtc = QLatin1String(c.utc);
        // The host's country for the call. DL is in no state list, so numbers are read as serials.
        r.fromLog[QStringLiteral("RXDXCC")] = QLatin1String(c.rxDxcc);
        r.receive(QLatin1String(c.received));
        EXPECT_EQ(r.host("EXCHANGE1"), QLatin1String(c.ex1));
        EXPECT_EQ(r.host("EXCHANGE2"), QLatin1String(c.ex2));
        EXPECT_EQ(r.host("EXCHANGE3"), QLatin1String(c.ex3));
    }
}

TEST(Exchange, TheTriggerWaitsForAReportAndStopsWhenTheHostHasTheExchange)
{
    Receiver r;
    r.context.contest = 301;
    r.context.autoReport = true;
    r.context.rxCall = QStringLiteral("K1XX");
    r.receive(QStringLiteral("QSL 001 TU "));
    EXPECT_EQ(r.host("EXCHANGE1"), u"-");       // no report before it
    r.receive(QStringLiteral("599 ABCDEFGHIJKLMNOP 042 "));
    EXPECT_EQ(r.host("EXCHANGE1"), u"-");       // past the twelve characters
    r.receive(QStringLiteral("599 042 "));
    EXPECT_EQ(r.host("EXCHANGE1"), u"042");
    // Cleared so that the next two checks see only writes from the text received after this point.
    r.toHost.clear();
    r.fromLog[QStringLiteral("RX")] = QStringLiteral("042");
    r.receive(QStringLiteral("599 043 "));
    EXPECT_TRUE(r.toHost.empty());               // the host has it
    r.fromLog.clear();
    r.context.rxCall.clear();
    r.receive(QStringLiteral("599 044 "));
    EXPECT_TRUE(r.toHost.empty());               // no call in the host's entry
}

TEST(Exchange, StatesComeFromTheContestsListAndDeOnlyWhenClicked)
{
    DetectionContext c;
    c.contest = 300;
    c.rxCall = QStringLiteral("K1XX");
    // Only calls from these countries are looked up in a state list. Other countries fall back to
    // serials, as the DL case below shows.
    c.dxccSum = QStringLiteral("K,VE");
    // Each entry maps a country to its state file. State_File_Name is checked against this string
    // at the end of the test.
    c.ex = QStringLiteral("ST:VE:provinces.ini,ST:K:states.ini");
    QHash<QString, QString> log{{QStringLiteral("RXDXCC"), QStringLiteral("W")}};   // W is read as K
    // The log is captured by reference, so the country changes made further down take effect on
    // the next recognition.
    c.fromLog = [&](const QString &k) { return log.value(k); };
    c.stateList = [](const QString &file, const QString &country, const QString &word) {
        static const QHash<QString, QString> states{{QStringLiteral("MA"), QStringLiteral("MA")},
                                                   {QStringLiteral("MASS"), QStringLiteral("MA")},
                                                   {QStringLiteral("DE"), QStringLiteral("DE")},
                                                   {QStringLiteral("TX"), QStringLiteral("TX")}};
        return file == u"states.ini" && country == u"K" ? states.value(word, QStringLiteral("UNKNOWN"))
                                                       : QStringLiteral("UNKNOWN");
    };
    // Each call starts from an empty Detected, so its writes and message come from that text
    // alone.
    auto recognise = [&](const char *text, bool clicked) {
        Detected d;
        Contest_Exchange_Recognise(QLatin1String(text), clicked, c, d);
        return d;
    };
    // The first value written, or a dash when nothing was handed to the host.
    auto exchange1 = [](const Detected &d) { return d.toHost.empty() ? QStringLiteral("-") : d.toHost[0].second; };
    EXPECT_EQ(exchange1(recognise(" MA ", false)), u"MA");
    EXPECT_EQ(exchange1(recognise(" DE MA ", false)), u"MA");          // DE in running text is not Delaware
    EXPECT_EQ(exchange1(recognise(" DE ", false)), u"-");
    EXPECT_EQ(exchange1(recognise("DE", true)), u"DE");                 // clicked, it is
    EXPECT_EQ(exchange1(recognise(" MASS ", false)), u"-");             // longer than three in this contest
    // An unknown word in running text is passed over silently. Only a clicked one asks the
    // operator to type the state in.
    EXPECT_TRUE(recognise(" QQ ", false).message.isEmpty());
    EXPECT_EQ(recognise("QQ", true).message, u"State/Province not detected, type in by hand!");
    log[QStringLiteral("RXDXCC")] = QStringLiteral("DL");                // not in the list: a serial
    // A single digit from a country outside the list becomes a three-digit serial.
    EXPECT_EQ(exchange1(recognise(" 5 ", false)), u"005");

    // State and zone (314): the zone in EXCHANGE1, the state in EXCHANGE2.
    c.contest = 314;
    log[QStringLiteral("RXDXCC")] = QStringLiteral("K");
    // Both fields come from one text, in the order zone first, then state, and the zone is padded
    // to two digits.
    Detected d = recognise(" TX 4 ", false);
    ASSERT_EQ(d.toHost.size(), 2u);
    EXPECT_EQ(d.toHost[0], (std::pair{QStringLiteral("EXCHANGE1"), QStringLiteral("04")}));
    EXPECT_EQ(d.toHost[1], (std::pair{QStringLiteral("EXCHANGE2"), QStringLiteral("TX")}));

    EXPECT_EQ(State_File_Name(c.ex, QStringLiteral("K")), u"states.ini");
    EXPECT_EQ(State_File_Name(c.ex, QStringLiteral("VE")), u"provinces.ini");
    // A country with no entry in the string gets an empty file name.
    EXPECT_EQ(State_File_Name(c.ex, QStringLiteral("KH6")), u"");
}

TEST(Exchange, NamesAndTheOwnContestFromClickedWords)
{
    DetectionContext c;
    c.rxCall = QStringLiteral("K1XX");
    c.ownCall = QStringLiteral("DL7TEV");
    auto recognise = [&](int contest, const char *ex, const char *text) {
        c.contest = contest;
        c.ex = QLatin1String(ex);
        // clickedExchange is static and reads only the context and the clicked text.
        return Recognisers::clickedExchange(QLatin1String(text), c).toHost;
    };
    using Writes = std::vector<std::pair<QString, QString>>;
    // The clicked text is split at the comma: the number, padded to 012, goes to EXCHANGE2 and the
    // name goes to EXCHANGE3.
    EXPECT_EQ(recognise(318, "", "12,JOHN"),
              (Writes{{QStringLiteral("EXCHANGE2"), QStringLiteral("012")}, {QStringLiteral("EXCHANGE3"), QStringLiteral("JOHN")}}));
    // The same call with a different contest and exchange string gives a different write, as in
    // these cases.
    EXPECT_EQ(recognise(999, "SPEZIAL", "DOK-A01"), (Writes{{QStringLiteral("EXCHANGE1"), QStringLiteral("DOK")}}));
    EXPECT_EQ(recognise(999, "NB", "K1XX-EE"), (Writes{{QStringLiteral("EXCHANGE1"), QStringLiteral("033")}}));
    EXPECT_EQ(recognise(999, "ZO", "14"), (Writes{{QStringLiteral("EXCHANGE1"), QStringLiteral("14")}}));
    EXPECT_TRUE(recognise(100, "", "001").empty());   // outside a contest nothing is recognised
    c.rxCall.clear();
    EXPECT_TRUE(recognise(301, "", "001").empty());   // nor without a call in the host's entry
}

TEST(Qtc, AClickCutsAHeaderOrALineIntoTheHostsFields)
{
    // The click is on the given character of the text; the piece starts 16 before it.
    struct Case {
        const char *text;
        int clicked;   // index in text
        std::vector<std::pair<QString, QString>> expect;
    };
    // Each QTC line gives three writes, always in this order: time, call, number.
    auto line = [](const char *time, const char *call, const char *num) {
        return std::vector<std::pair<QString, QString>>{{QStringLiteral("QTCTIME"), QLatin1String(time)},
                                                        {QStringLiteral("QTCCALL"), QLatin1String(call)},
                                                        {QStringLiteral("QTCNUM"), QLatin1String(num)}};
    };
    // The text has a greeting, a group header, two QTC lines (one padded with extra blanks) and
    // two lines that have fewer than three fields.
    const QString header = QStringLiteral("TU DE DL7TEV K\nQTC 12/10\n1234 DL1ABC 056\n1235    K1AB    057\nQRV/QRX\n0815\n");
    // A click on the group or on its slash gives QTCGROUP. A click anywhere in a QTC line gives
    // the whole line. A line with a single word gives that word as time, with empty call and
    // number.
    const Case cases[] = {
        {"", int(header.indexOf(u"12/10")) + 3, {{QStringLiteral("QTCGROUP"), QStringLiteral("12/10")}}},
        {"", int(header.indexOf(u"12/10")) + 2, {{QStringLiteral("QTCGROUP"), QStringLiteral("12/10")}}},   // on the "/"
        {"", int(header.indexOf(u"DL1ABC")) + 2, line("1234", "DL1ABC", "056")},
        {"", int(header.indexOf(u"056")), line("1234", "DL1ABC", "056")},
        {"", int(header.indexOf(u"K1AB")) + 1, line("1235", "K1AB", "057")},     // padded with blanks
        {"", int(header.indexOf(u"QRX")), line("QRV/QRX", "", "")},
        {"", int(header.indexOf(u"0815")) + 1, line("0815", "", "")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.clicked);
        // The slice starts 16 characters before the click, so the click must lie past index 16 to
        // keep the start inside the text.
        ASSERT_GT(c.clicked, 16);
        EXPECT_EQ(QTCsErkennenUndUebergeben(QStringView(header).sliced(c.clicked - 16)), c.expect);
    }
    // The log name's extension is replaced by the suffix, and a name without an extension gets the
    // suffix too. A path with dots and a backslash gives an empty name.
    EXPECT_EQ(qtcCountFile(u"CQWW2026.LOG"), u"CQWW2026_qtc.ini");
    EXPECT_EQ(qtcCountFile(u"waedc"), u"waedc_qtc.ini");
    EXPECT_EQ(qtcCountFile(u"..\\x.log"), u"");
}

// Noise, binary and endless words: bounded work, the text bounded, no hang.
TEST(Recognisers, BadInputIsBounded)
{
    QTemporaryDir dir;
    Receiver r;
    // A master list with one call, so the last check can show that cutting calls out still works
    // after the noise.
    loadMaster(r.recognisers.master(), dir, "DL1ABC\n");
    // Contest, report and call are all set, so the exchange recogniser runs on the noise too.
    r.context.contest = 301;
    r.context.autoReport = true;
    r.context.rxCall = QStringLiteral("K1XX");
    QString noise;
    for (int i = 0; i < 20000; ++i)
        noise += QChar(char16_t((i * 7919) % 256));   // every byte, binary included
    // A word far longer than any call or exchange, sent alone and then again after a report.
    QString longWord(10000, u'D');
    QElapsedTimer t;
    t.start();
    r.receive(noise);
    r.receive(longWord + u' ');
    r.receive(QStringLiteral("599 ") + longWord + u' ');
    r.receive(QStringLiteral("XXDL1ABCYY "));
    // However much arrives, the stored text stays within the limit.
    EXPECT_LE(r.text.text().size(), ReceivedText::kLimit + 2);
    EXPECT_TRUE(r.text.text().endsWith(u"XX DL1ABC YY "));   // still recognising afterwards
}

} // namespace
