// The talk window on its own: a bad file does not hold up the others, text
// that cannot go out stays, the received text keeps its last 1000
// characters; and the clock refused without a crash.
#include "common/messagebox.h"
#include "lanyard/clock.h"
#include "sidecar/exports/ui/nettalk.h"
#include "sidecar/station/station.h"
#include "tests/harness/harness.h"

#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

using namespace tev;
using namespace testing_support;

namespace {

TEST(NetTalk, BadFilesAndAMissingBox)
{
    TempStation folder(false);
    Station station(folder.folders(), folder.profile());
    folder.profile().write(u"NETWORK", u"ENABLED", u"1");
    folder.profile().write(u"NETWORK", u"STATIONNUMBER", u"4");
    const QString box = station.folders.NetworkPath + QStringLiteral("4/");
    QDir().mkpath(box);
    clearRecordedBoxes();
    NetTalk talk(station);
    ASSERT_TRUE(talk.talkEnabled());
    EXPECT_TRUE(recordedBoxes().isEmpty());

    // A file without a sender sorts first; the good one behind it still shows.
    ASSERT_TRUE(putBytes(box + QStringLiteral("A_bad.mgo"), "\r\n"));
    ASSERT_TRUE(putBytes(box + QStringLiteral("B_good.mgo"), "2\r\nhello from 2\r\nXXX\r\n"));
    talk.NetzTalkAufnehmen();
    EXPECT_TRUE(talk.received()->toPlainText().endsWith(u" 2: hello from 2"));
    EXPECT_TRUE(QDir(box).entryList({QStringLiteral("*.mgo")}, QDir::Files).isEmpty());

    // Long talk: only the last 1000 characters stay.
    for (int i = 0; i < 40; ++i)
        putBytes(box + QStringLiteral("C%1.mgo").arg(i, 2, 10, QLatin1Char('0')), "3\r\n" + QByteArray(50, 'x') + "\r\nXXX\r\n");
    talk.NetzTalkAufnehmen();
    EXPECT_EQ(talk.received()->toPlainText().size(), 1000);

    // The box gone: the text stays in the input, and the operator is told.
    QDir(box).removeRecursively();
    talk.input()->setText(QStringLiteral("QSY 20?"));
    talk.Send_Click();
    EXPECT_EQ(talk.input()->text(), u"QSY 20?");
    EXPECT_TRUE(recordedBoxes().join(u'\n').contains(u"Network path not correct!"));
    // A blank line is not sent.
    QDir().mkpath(box);
    talk.input()->setText(QStringLiteral("   "));
    talk.Send_Click();
    EXPECT_TRUE(QDir(box).entryList(QDir::Files).isEmpty());
    talk.close();
    EXPECT_EQ(folder.profile().read(u"SETUP", u"NETTALKON", u""), u"0");
}

TEST(SlaveClock, RefusedWithAReasonNeverACrash)
{
    // The test's own bus stands in for the system bus: no timedated there, so
    // the real clock is never touched, and the refusal comes back as text.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", qgetenv("DBUS_SESSION_BUS_ADDRESS"));
    const QString refused = lanyard::setSystemClock(QDateTime::currentDateTimeUtc().addSecs(3600));
    EXPECT_FALSE(refused.isEmpty());
    EXPECT_EQ(lanyard::setSystemClock(QDateTime::currentDateTimeUtc()), u"");   // already right
    EXPECT_FALSE(lanyard::setSystemClock(QDateTime()).isEmpty());
}

} // namespace
