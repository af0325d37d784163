// The updater: its list and address reading, and the real freshen program
// against updatesim, a local update server with a publisher's key pair of
// the test's own: up to date, new files, a new version (Yes and No), and
// every hostile list and transport fault, none of which may write outside
// the program's folders, start anything or move UPDATENUMBER.
#include "freshen/http.h"
#include "freshen/updatelist.h"
#include "tests/harness/harness.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tev;
using namespace tev::freshen;
using namespace testing_support;

namespace {

TEST(UpdateList, ReadAsThePublisherWroteIt)
{
    // One list holding each case the parser must handle: a repeated major, trailing blanks, a
    // blank Text line, copy lines with an unknown keyword, with no name and with names leading
    // out, and sha256 lines that are short, have a comma in the name, or have a negative size.
    QByteArray text = "major=2\r\nminor=5 \r\nupdatenumber=04\r\nmajor=3\r\nText=Have fun\r\nText=   \r\n"
                      "copy=Language,  german.lan  \r\ncopy=MAIN,tool.dat\r\ncopy=Bogus,x.dat\r\ncopy=Log,   \r\n"
                      "copy=Contest,../../etc/passwd\r\ncopy=MAIN,/etc/passwd\r\ncopy=Wav,a\\b.wav\r\n"
                      "sha256=tool.dat," + QByteArray(64, 'a') + "\r\nsha256=short,abcd\r\nsomething else\r\n"
                      "sha256=a,b.dat," + QByteArray(64, 'b') + ",1234\r\nsha256=neg.dat," + QByteArray(64, 'c') + ",-1\r\n";
    const UpdateList list = parseUpdateList(text);
    EXPECT_EQ(list.offered, (Version{"3", "5 ", "04"}));   // exact text: a later line wins, blanks count
    // The blank-only Text line leaves "Have fun" in place, and that line's carriage return stays
    // in it.
    EXPECT_EQ(list.closingText, u"Have fun\r");
    ASSERT_EQ(list.slots.size(), 7);   // every copy line takes a slot
    // The name is trimmed of the blanks around it.
    EXPECT_EQ(list.slots[0].name, u"german.lan");
    // A folder keyword gives a folder ending in "/", while MAIN gives none, meaning the program
    // folder itself.
    EXPECT_EQ(list.slots[0].folder, u"Language/");
    EXPECT_EQ(list.slots[1].folder, u"");
    EXPECT_TRUE(list.slots[2].name.isEmpty());   // no such keyword
    EXPECT_TRUE(list.slots[3].name.isEmpty());   // no name
    // Names leading up with "..", absolute names and names with a backslash are listed as refused,
    // though their lines still took slots.
    EXPECT_EQ(list.refusedNames, (QStringList{"../../etc/passwd", "/etc/passwd", "a\\b.wav"}));
    ASSERT_TRUE(list.checkOf(QStringLiteral("tool.dat")));
    // The 64 hex digits are stored decoded, as raw bytes.
    EXPECT_EQ(list.checkOf(QStringLiteral("tool.dat"))->sha256, QByteArray::fromHex(QByteArray(64, 'a')));
    EXPECT_EQ(list.checkOf(QStringLiteral("tool.dat"))->size, -1);   // a list from before sizes
    ASSERT_TRUE(list.checkOf(QStringLiteral("a,b.dat")));            // a comma in the name
    // The hash and the size are taken from the end of the line, so the name keeps its comma and
    // the size is 1234.
    EXPECT_EQ(list.checkOf(QStringLiteral("a,b.dat"))->size, 1234);
    // A hash that is not 64 hex digits, or a negative size, leaves the file with no check at all.
    EXPECT_FALSE(list.checkOf(QStringLiteral("short")));
    EXPECT_FALSE(list.checkOf(QStringLiteral("neg.dat")));

    QByteArray many;
    // With 52 copy lines the slots stop at kCopySlots, and the 2 lines past it are only counted.
    for (int i = 0; i < 52; ++i)
        many += "copy=MAIN,f" + QByteArray::number(i) + "\r\n";
    const UpdateList full = parseUpdateList(many);
    EXPECT_EQ(full.slots.size(), kCopySlots);
    EXPECT_EQ(full.droppedCopies, 2);

    // A version part used in a file name must hold no path step.
    EXPECT_TRUE(safeNamePart(QStringLiteral("3")));
    EXPECT_FALSE(safeNamePart(QStringLiteral("../x")));
    EXPECT_FALSE(safeNamePart(QStringLiteral("..")));

    QString host, path;
    quint16 port = 0;
    // Only plain http is split; with no port the port is 80, and with no path the path is "/".
    ASSERT_TRUE(splitAddress(QStringLiteral("http://update.example/files/update.txt"), host, port, path));
    EXPECT_EQ(host, u"update.example");
    EXPECT_EQ(port, 80);
    EXPECT_EQ(path, u"/files/update.txt");
    ASSERT_TRUE(splitAddress(QStringLiteral("http://127.0.0.1:8080"), host, port, path));
    EXPECT_EQ(port, 8080);
    EXPECT_EQ(path, u"/");
    // An https address and one with a blank in its path are both refused.
    EXPECT_FALSE(splitAddress(QStringLiteral("https://x/"), host, port, path));
    EXPECT_FALSE(splitAddress(QStringLiteral("http://x/a b"), host, port, path));
    // Each request asks for an uncompressed body, so the gzip answer in a case below is one the
    // request never asked for.
    EXPECT_TRUE(httpRequest(QStringLiteral("/files/a"), QStringLiteral("h:81")).contains("Accept-Encoding: identity\r\n"));
}

// The publisher's side and the server, both by updatesim.
class UpdateServer : public ::testing::Test {
protected:
    // Makes the publisher's key pair, starts the update server over a files folder, and gives the
    // station version 2.5 with update number 3, the state every test compares against.
    void SetUp() override
    {
        serverDir = keys.path() + QStringLiteral("/files");
        QDir().mkpath(serverDir);
        secret = keys.filePath(QStringLiteral("publisher.key"));
        QProcess gen;
        gen.start(programPath(QStringLiteral("updatesim")), {QStringLiteral("keygen"), secret});
        ASSERT_TRUE(gen.waitForFinished(5000));
        // keygen prints the public key as the second word of its output, and the key must be 64
        // characters.
        publicKey = QString::fromLatin1(gen.readAllStandardOutput()).section(u' ', 1).trimmed();
        ASSERT_EQ(publicKey.size(), 64);
        server = std::make_unique<ProgramRun>(QStringLiteral("updatesim"), QStringList{QStringLiteral("serve"), QStringLiteral("--dir"), serverDir});
        ASSERT_TRUE(server->waitForOutput(QStringLiteral("port "), 5000));
        // The server announces its port on its first output line, as the second word.
        port = server->output().section(u'\n', 0, 0).section(u' ', 1).trimmed();
        station.write(QStringLiteral("GENERAL"), QStringLiteral("PROGRAM"), QStringLiteral("TevLog"));
        station.write(QStringLiteral("GENERAL"), QStringLiteral("MAJORVERSION"), QStringLiteral("2"));
        station.write(QStringLiteral("GENERAL"), QStringLiteral("MINORVERSION"), QStringLiteral("5"));
        station.write(QStringLiteral("GENERAL"), QStringLiteral("UPDATENUMBER"), QStringLiteral("3"));
        // Flushed because freshen is another process and reads the station file from disk.
        Profile::flush();
    }
    // Puts a file where the server serves it.
    void put(const QString &name, const QByteArray &bytes) { ASSERT_TRUE(putBytes(serverDir + u'/' + name, bytes)); }
    // The line updatesim prints for a file, ended with CRLF so it can be pasted into a list; it
    // ends in the file's size, ",13" for the 13-byte "the real tool", which cases below change or
    // remove.
    QByteArray hashLine(const QString &name)
    {
        QProcess h;
        h.start(programPath(QStringLiteral("updatesim")), {QStringLiteral("hash"), serverDir + u'/' + name});
        h.waitForFinished(5000);
        return h.readAllStandardOutput().trimmed() + "\r\n";
    }
    // The list, with its signature (over other bytes when forged).
    void publish(const QByteArray &list, bool forged = false)
    {
        // For a forged list the signature is made over the list plus an extra copy line, and
        // update.txt is then overwritten with the list alone, so the signature no longer matches
        // its bytes.
        put(QStringLiteral("update.txt"), forged ? list + "copy=MAIN,evil.dat\r\n" : list);
        QProcess s;
        s.start(programPath(QStringLiteral("updatesim")), {QStringLiteral("sign"), secret, serverDir + QStringLiteral("/update.txt")});
        ASSERT_TRUE(s.waitForFinished(5000));
        if (forged)
            put(QStringLiteral("update.txt"), list);
    }
    // freshen with "Update Start" pressed, answering the Yes/No box with answer; its boxes.
    QStringList runFreshen(const QString &answer = QStringLiteral("No"))
    {
        // The environment points freshen at the local server and the test's public key, sets a
        // 1500 ms stall limit and answers its Yes/No box; it is cleared afterwards so that no
        // later run inherits it.
        qputenv("TEVLOG_UPDATE_URL", QStringLiteral("http://127.0.0.1:%1/files/").arg(port).toLatin1());
        qputenv("TEVLOG_UPDATE_KEY", publicKey.toLatin1());
        qputenv("TEVLOG_UPDATE_STALL_MS", "1500");
        qputenv("TEVLOG_BOX_ANSWER", answer.toLatin1());
        ProgramRun run(QStringLiteral("freshen"), {QStringLiteral("--folder"), station.path(), QStringLiteral("--start")});
        EXPECT_TRUE(run.waitForExit(20000));
        for (const char *v : {"TEVLOG_UPDATE_URL", "TEVLOG_UPDATE_KEY", "TEVLOG_UPDATE_STALL_MS", "TEVLOG_BOX_ANSWER"})
            qunsetenv(v);
        // The message boxes freshen would have shown, one string each, title and lines joined by "
        // | ".
        return run.boxes();
    }
    // Read straight from the station file, as freshen left it.
    QString updateNumber() { return Profile::readPath(station.file(QStringLiteral("TEVLOG.INI")), u"GENERAL", u"UPDATENUMBER", u""); }
    // Update/ is the staging folder, and every finished or refused run must leave it without
    // files.
    QStringList updateFolder() { return QDir(station.file(QStringLiteral("Update"))).entryList(QDir::Files); }

    QTemporaryDir keys;
    QString serverDir, secret, publicKey, port;
    // Kept running for the whole test; its collected output is what the GET counts below read.
    std::unique_ptr<ProgramRun> server;
    TempStation station{false};
};

TEST_F(UpdateServer, UpToDateNewFilesAndANewVersion)
{
    // Up to date.
    publish("major=2\r\nminor=5\r\nupdatenumber=3\r\n");
    // The same version and update number as the station, so nothing is fetched into Update/.
    EXPECT_EQ(runFreshen(), QStringList{"TEVLOG: TEVLOG is already up to date! | No update available!"});
    EXPECT_TRUE(updateFolder().isEmpty());

    // New files: copied into their folders, reported, the update number written.
    put(QStringLiteral("german.lan"), "[TEXT]\r\n1000=Fehler\r\n");
    put(QStringLiteral("tool.dat"), QByteArray(100000, 't'));
    // The Bogus copy line is skipped, and the Text line becomes a second box after the report.
    publish("major=2\r\nminor=5\r\nupdatenumber=4\r\ncopy=Language,german.lan\r\ncopy=MAIN,tool.dat\r\ncopy=Bogus,x.dat\r\n"
            "Text=Have fun\r\n" + hashLine(QStringLiteral("german.lan")) + hashLine(QStringLiteral("tool.dat")));
    const QStringList boxes = runFreshen();
    ASSERT_EQ(boxes.size(), 2) << boxes.join(u'\n').toStdString();
    EXPECT_EQ(boxes[0], u"TEVLOG Update: Update successful!                       | Updated: |  | german.lan | tool.dat | ");
    EXPECT_EQ(boxes[1], u"TEVLOG: Have fun | ");
    EXPECT_EQ(fileBytes(station.file(QStringLiteral("Language/german.lan"))), "[TEXT]\r\n1000=Fehler\r\n");
    // The 100000-byte file arrives whole.
    EXPECT_EQ(fileBytes(station.file(QStringLiteral("tool.dat"))).size(), 100000);
    EXPECT_EQ(updateNumber(), u"4");
    EXPECT_TRUE(updateFolder().isEmpty());

    // A new version, declined: only the list was fetched.
    const QByteArray setup = "#!/bin/sh\necho installed > \"$PWD/installed.marker\"\n";
    put(QStringLiteral("setup.exe"), setup);
    publish("major=3\r\nminor=0\r\nupdatenumber=0\r\n" + hashLine(QStringLiteral("setup.exe")));
    // The GET lines in the server's output count the requests of this run.
    const int before = int(server->output().count(u"GET "));
    EXPECT_EQ(runFreshen(QStringLiteral("No")),
              QStringList{"Load Setup.exe?: Do you want to install the new Version TEVLOG 3.0 | This may take some minutes!"});
    EXPECT_EQ(server->output().count(u"GET ") - before, 2);   // update.txt and its signature
    // Declined, the update number stays at 4.
    EXPECT_EQ(updateNumber(), u"4");

    // Accepted: the setup, checked, is started in the program folder.
    runFreshen(QStringLiteral("Yes"));
    EXPECT_TRUE(waitUntil([&] { return QFile::exists(station.file(QStringLiteral("installed.marker"))); }, 5000));
    // Accepted, the update number takes the new list's 0.
    EXPECT_EQ(updateNumber(), u"0");
}

TEST_F(UpdateServer, HostileListsAndTransportFaultsChangeNothing)
{
    // 13 bytes, the size hashLine puts at the end of the good list's sha256 line.
    put(QStringLiteral("tool.dat"), "the real tool");
    const QByteArray good = "major=2\r\nminor=5\r\nupdatenumber=4\r\ncopy=MAIN,tool.dat\r\n" + hashLine(QStringLiteral("tool.dat"));
    const QString failed = QStringLiteral("TEVLOG Update: File transmission failed! | No update processed!");
    struct Case {
        const char *what;
        QByteArray list;
        bool forged;
        const char *fault;   // on tool.dat, or on update.txt when it names it
        QString box;
    };
    // A stall or a trickle ends in the timeout box, not in the transmission box.
    const QString stalled = QStringLiteral("TEVLOG: Timeout for Internet Data transfer!");
    // Each case must end with exactly its box, the update number still 3, and nothing copied or
    // staged; ",12" claims one byte fewer than the 13 served, and dropping the size leaves only
    // the server's announced length as a limit.
    const Case cases[] = {
        {"a signature over other bytes", good, true, "", failed},
        {"a file that is not the one hashed", "major=2\r\nminor=5\r\nupdatenumber=4\r\ncopy=MAIN,tool.dat\r\nsha256=tool.dat,"
                                                  + QByteArray(64, '0') + "\r\n", false, "", failed},
        {"a file without a hash", "major=2\r\nminor=5\r\nupdatenumber=4\r\ncopy=MAIN,tool.dat\r\n", false, "", failed},
        {"a name leading out", good + "copy=Contest,../../outside.dat\r\n", false, "", failed},
        {"an absolute name", good + "copy=MAIN,/tmp/outside.dat\r\n", false, "", failed},
        {"a setup version leading out", "major=../../x\r\nminor=0\r\nupdatenumber=4\r\n", false, "", failed},
        {"404 with a body", good, false, "tool.dat 404", failed},
        {"no Content-Length", good, false, "tool.dat nolength", failed},
        {"a truncated body", good, false, "tool.dat truncate", failed},
        {"oversized headers", good, false, "tool.dat bigheaders", failed},
        {"a gzip answer", good, false, "tool.dat gzip", failed},
        {"two different Content-Lengths", good, false, "tool.dat twolengths", failed},
        {"a file larger than the list says", "major=2\r\nminor=5\r\nupdatenumber=4\r\ncopy=MAIN,tool.dat\r\n"
                                                  + hashLine(QStringLiteral("tool.dat")).replace(",13\r\n", ",12\r\n"), false, "", failed},
        {"3 GiB announced for a list without sizes", "major=2\r\nminor=5\r\nupdatenumber=4\r\ncopy=MAIN,tool.dat\r\n"
                                                  + hashLine(QStringLiteral("tool.dat")).replace(",13\r\n", "\r\n"), false, "tool.dat huge", failed},
        {"an older list, rightly signed", "major=2\r\nminor=5\r\nupdatenumber=2\r\ncopy=MAIN,tool.dat\r\n"
                                               + hashLine(QStringLiteral("tool.dat")), false, "", failed},
        {"a stall", good, false, "tool.dat stall", stalled},
        {"a byte now and then, never silent long", good, false, "tool.dat trickle", stalled},
        {"a list of more than a MiB, rightly signed", good + "; " + QByteArray(1100000, 'x') + "\r\n", false, "", failed},
        {"the list itself missing", good, false, "update.txt 404", failed},
        {"the signature stalling", good, false, "update.txt.sig stall", stalled},
    };
    // Per case: publish the list, switch the server's fault on for the named file, run with Yes so
    // that any setup would be accepted, then switch that file back to none before the next case.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        publish(c.list, c.forged);
        if (*c.fault)
            server->send(QByteArray("fault ") + c.fault + "\n");
        const QStringList boxes = runFreshen(QStringLiteral("Yes"));
        if (*c.fault)
            server->send(QByteArray("fault ") + QByteArray(c.fault).split(' ')[0] + " none\n");
        EXPECT_EQ(boxes, QStringList{c.box});
        EXPECT_EQ(updateNumber(), u"3");
        EXPECT_FALSE(QFile::exists(station.file(QStringLiteral("tool.dat"))));
        EXPECT_FALSE(QFile::exists(station.file(QStringLiteral("evil.dat"))));
        // A name leading out of the program folder would land here.
        EXPECT_FALSE(QFile::exists(QDir(station.path()).filePath(QStringLiteral("../outside.dat"))));
        EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/outside.dat")));
        EXPECT_TRUE(updateFolder().isEmpty()) << updateFolder().join(u' ').toStdString();
    }
    // And the good list still works afterwards.
    publish(good);
    runFreshen();
    EXPECT_EQ(fileBytes(station.file(QStringLiteral("tool.dat"))), "the real tool");
    EXPECT_EQ(updateNumber(), u"4");
}

// The update folder on a disk too small for the file: refused, nothing of it
// copied, the update number unchanged; with room again the update goes in.
TEST_F(UpdateServer, AFullDiskLeavesNoHalfFile)
{
    const QString update = station.file(QStringLiteral("Update"));
    ASSERT_TRUE(QDir().mkpath(update));
    QByteArray tool(300000, 'x');
    for (int i = 0; i < tool.size(); i += 7)
        tool[i] = char('a' + i % 26);
    put(QStringLiteral("tool.dat"), tool);
    publish("major=2\r\nminor=5\r\nupdatenumber=4\r\ncopy=MAIN,tool.dat\r\n" + hashLine(QStringLiteral("tool.dat")));
    {
        // A 256k disk over Update/, too small for the 300000-byte file, so staging it must fail;
        // where no such disk can be mounted, the test is skipped.
        SmallDisk disk(update, "256k");
        if (!disk.mounted())
            GTEST_SKIP() << disk.why().toStdString();
        EXPECT_EQ(runFreshen(), QStringList{"TEVLOG Update: File transmission failed! | No update processed!"});
        EXPECT_FALSE(QFile::exists(station.file(QStringLiteral("tool.dat"))));
        EXPECT_EQ(updateNumber(), u"3");
        EXPECT_TRUE(updateFolder().isEmpty());
    }
    // After the block, the same list goes in whole.
    runFreshen();
    EXPECT_EQ(fileBytes(station.file(QStringLiteral("tool.dat"))), tool);
    EXPECT_EQ(updateNumber(), u"4");
}

// Links planted in the program folder (which may be the station network's
// share): a link where an updated file goes is replaced by the file, its
// target left alone; a folder that is a link leading out of the program
// folder is refused, and nothing is written outside.
TEST_F(UpdateServer, PlantedLinksAreReplacedNotWrittenThrough)
{
    QTemporaryDir outside;
    const QString target = outside.filePath(QStringLiteral("victim.txt"));
    ASSERT_TRUE(putBytes(target, "not to be touched"));
    QDir().mkpath(station.file(QStringLiteral("Language")));
    // The file's place in Language/ is a link to a file outside the station.
    ASSERT_TRUE(QFile::link(target, station.file(QStringLiteral("Language/german.lan"))));
    put(QStringLiteral("german.lan"), "[TEXT]\r\n1000=Fehler\r\n");
    publish("major=2\r\nminor=5\r\nupdatenumber=4\r\ncopy=Language,german.lan\r\n" + hashLine(QStringLiteral("german.lan")));
    runFreshen();
    // The link's target keeps its bytes, and the link itself is replaced by a regular file holding
    // the update.
    EXPECT_EQ(fileBytes(target), "not to be touched");
    EXPECT_FALSE(QFileInfo(station.file(QStringLiteral("Language/german.lan"))).isSymLink());
    EXPECT_EQ(fileBytes(station.file(QStringLiteral("Language/german.lan"))), "[TEXT]\r\n1000=Fehler\r\n");
    EXPECT_EQ(updateNumber(), u"4");

    // The Contest folder a link to a folder outside.
    ASSERT_TRUE(QFile::link(outside.path(), station.file(QStringLiteral("Contest"))));
    put(QStringLiteral("rules.dat"), "rules");
    publish("major=2\r\nminor=5\r\nupdatenumber=5\r\ncopy=Contest,rules.dat\r\n" + hashLine(QStringLiteral("rules.dat")));
    const QStringList boxes = runFreshen();
    // Nothing is written through that link, the update number stays 4, and at least one box
    // reports the run.
    EXPECT_FALSE(QFile::exists(outside.filePath(QStringLiteral("rules.dat"))));
    EXPECT_EQ(updateNumber(), u"4");
    EXPECT_FALSE(boxes.isEmpty());
}

// A run ended in the middle of its copy pass (SIGTERM in a harder form, a
// power cut): the files were checked, one of two copied, the update number
// not yet written. The next run completes it from the journal before
// anything else, and leaves Update/ empty.
TEST_F(UpdateServer, AnUpdateEndedInTheMiddleIsCompletedByTheNextRun)
{
    ASSERT_TRUE(QDir().mkpath(station.file(QStringLiteral("Update"))));
    ASSERT_TRUE(putBytes(station.file(QStringLiteral("Update/german.lan")), "[TEXT]\r\n1000=Fehler\r\n"));
    ASSERT_TRUE(putBytes(station.file(QStringLiteral("Update/tool.dat")), "the new tool"));
    // The journal names the new update number, then one folder|name line per file, where an empty
    // folder means the program folder.
    ASSERT_TRUE(putBytes(station.file(QStringLiteral("Update/journal.txt")), "updatenumber=4\nLanguage/|german.lan\n|tool.dat\n"));
    ASSERT_TRUE(QDir().mkpath(station.file(QStringLiteral("Language"))));
    ASSERT_TRUE(putBytes(station.file(QStringLiteral("Language/german.lan")), "[TEXT]\r\n1000=Fehler\r\n"));
    // german.lan is already in place while tool.dat is still the old one, so the pass stopped
    // between the two.
    ASSERT_TRUE(putBytes(station.file(QStringLiteral("tool.dat")), "the old tool"));
    publish("major=2\r\nminor=5\r\nupdatenumber=4\r\n");
    // Completing the journal writes update number 4 first, so the list's 4 compares equal and the
    // run reports up to date.
    EXPECT_EQ(runFreshen(), QStringList{"TEVLOG: TEVLOG is already up to date! | No update available!"});
    EXPECT_EQ(fileBytes(station.file(QStringLiteral("tool.dat"))), "the new tool");
    EXPECT_EQ(updateNumber(), u"4");
    EXPECT_TRUE(updateFolder().isEmpty()) << updateFolder().join(u' ').toStdString();
}

} // namespace
