// The call check's indexes against a plain reading of every line: the same
// lines, in the same order, for every text of one to five characters drawn
// from the lines themselves, lines added after a first question included.
#include "sidecar/callsign/joinedlines.h"
#include "tests/callsign/plainreading.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <random>

using namespace tev;
using namespace testing_support;

namespace {

// Calls of every shape: short, long, portable, with a digit in any place,
// one with a letter beyond ASCII and one longer than the halves' index.
QStringList someCalls(int count, unsigned seed)
{
    std::mt19937 random(seed);
    const QString alphabet = QStringLiteral("ABDEIKLMNOQRSTUVWXYZ0123456789/");
    QStringList calls{QStringLiteral("K"), QStringLiteral("K1"), QStringLiteral("ÖE1A"), QStringLiteral("3DA0/DL1ABCDEFGHIJKLMNOP"),
                      QString()};
    while (calls.size() < count) {
        QString call;
        const int length = 3 + int(random() % 6);
        for (int k = 0; k < length; ++k)
            call += alphabet[int(random() % 8 == 0 ? random() % alphabet.size() : random() % 12)];
        calls << call;
    }
    return calls;
}

} // namespace

TEST(JoinedLines, ContainingAndOneApartAreWhatReadingEveryLineGives)
{
    QStringList lines = someCalls(3000, 7);
    JoinedLines joined;
    for (const QString &line : lines)
        joined.append(line);
    auto compareAll = [&] {
        std::mt19937 random(11);
        for (int n = 0; n < 600; ++n) {
            const QString &line = lines[int(random() % lines.size())];
            if (line.isEmpty())
                continue;
            const qsizetype length = 1 + qsizetype(random() % std::min<qsizetype>(5, line.size()));
            const qsizetype from = qsizetype(random() % (line.size() - length + 1));
            QString text = line.mid(from, length);
            EXPECT_EQ(joined.containing(text), readContaining(lines, text)) << text.toStdString();
            // One place changed, or none: a line and its neighbours.
            if (random() % 2)
                text[qsizetype(random() % text.size())] = u'Q';
            EXPECT_EQ(joined.oneApart(text), readOneApart(lines, text)) << text.toStdString();
            EXPECT_EQ(joined.oneApart(line), readOneApart(lines, line)) << line.toStdString();
        }
    };
    compareAll();
    // Lines logged after the first question are found as well.
    for (const QString &line : someCalls(600, 13)) {
        lines << line;
        joined.append(line);
    }
    compareAll();
    // Texts no line has; a line end or nothing finds nothing.
    for (const QString &text : {QStringLiteral("ÄÄ"), QStringLiteral("ZZZZZZZ")}) {
        EXPECT_TRUE(joined.containing(text).empty());
        EXPECT_EQ(joined.oneApart(text), readOneApart(lines, text));
    }
    for (const QString &text : {QStringLiteral("K\n1"), QString()}) {
        EXPECT_TRUE(joined.containing(text).empty());
        EXPECT_TRUE(joined.oneApart(text).empty());
    }
}

TEST(JoinedLines, TheSearchStopsWhenTheCallerHasEnough)
{
    JoinedLines joined;
    for (int i = 0; i < 1000; ++i)
        joined.append(QStringLiteral("K%1AB").arg(i));
    std::vector<int> seen;
    joined.forEachContaining(u"K", [&](int line) {
        seen.push_back(line);
        return seen.size() < 75;
    });
    ASSERT_EQ(seen.size(), 75u);
    EXPECT_EQ(seen.front(), 0);
    EXPECT_EQ(seen.back(), 74);
}
