// The skyrelay link's protection: messages whole whatever the pieces, the
// key file only its owner may read, the handshake's proofs bound to key,
// port and station, sealed messages that refuse a change, a replay, a
// reordering or a reflection.
#include "skyrelay/secure.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tev::skyrelay;

namespace {

TEST(SkyrelayFraming, MessagesStayWholeWhateverThePieces)
{
    // The empty message checks that a frame of length zero still yields one message. The CR LF and
    // "|" inside check that framing does not depend on any delimiter.
    const QList<QByteArray> messages{"QSO|2|a|b|CW|14025|RUN|DL7TEV|", QByteArray(70000 / 2, 'x'), "", "with\r\nCR LF and | inside"};
    QByteArray stream;
    for (const QByteArray &m : messages)
        stream += frame(m);
    // All at once, and one byte at a time.
    for (int piece : {int(stream.size()), 1, 7}) {
        // A fresh reader for each piece size, so nothing buffered in an earlier pass carries into
        // the next.
        FrameReader r;
        QList<QByteArray> got;
        // The last piece may be shorter than the others, because mid stops at the end of the
        // stream.
        for (qsizetype at = 0; at < stream.size(); at += piece) {
            r.append(stream.mid(at, piece));
            // next is drained after every append: one piece can complete several frames, and with
            // the whole stream as one piece all four messages come out of a single append.
            while (auto m = r.next())
                got << *m;
        }
        EXPECT_EQ(got, messages) << piece;
        EXPECT_FALSE(r.broken());
    }
    FrameReader r;
    // A length prefix far beyond any message gives nothing and marks the reader broken, instead of
    // leaving it waiting for bytes.
    r.append(QByteArray::fromHex("7fffffff") + "x");   // a length no message has
    EXPECT_FALSE(r.next());
    EXPECT_TRUE(r.broken());
    // The four checks fit station = port − 14370 for ports 14372 to 14382, so 14382 gives 12; one
    // port outside either end gives 0.
    EXPECT_EQ(stationForPort(14372), 2);
    EXPECT_EQ(stationForPort(14382), 12);
    EXPECT_EQ(stationForPort(14371), 0);
    EXPECT_EQ(stationForPort(14383), 0);
}

TEST(SkyrelayKey, OnlyItsOwnerMayReadIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("skyrelay.key"));
    QString why;
    // With the file still missing, the read fails and the reason is written to why.
    EXPECT_FALSE(readNetworkKey(path, &why));
    EXPECT_TRUE(why.contains(u"no network key"));
    const QByteArray key = newNetworkKey();
    ASSERT_EQ(key.size(), kKeyBytes);
    EXPECT_NE(key, newNetworkKey());
    ASSERT_TRUE(writeNetworkKey(path, key, &why)) << why.toStdString();
    // The current-user flags are masked out. What remains must be exactly owner read and write,
    // with no group or other bits.
    EXPECT_EQ(QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(readNetworkKey(path), key);
    // Adding read for others makes the otherwise good key unreadable, and the reason asks for
    // chmod 600.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ReadOther);
    EXPECT_FALSE(readNetworkKey(path, &why));
    EXPECT_TRUE(why.contains(u"chmod 600"));
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("not a key\n");
    f.close();
    // With the permissions right again, content that is not a key is still refused.
    EXPECT_FALSE(readNetworkKey(path));
}

TEST(SkyrelayHandshake, ProofsHoldOnlyForTheKeyThePortAndItsStation)
{
    const QByteArray key = newNetworkKey(), other = newNetworkKey();
    const QByteArray masterNonce = newNonce(), slaveNonce = newNonce();
    const int port = 14375, station = stationForPort(port);   // station 5
    // Each failing check below changes exactly one input to this proof: key, station, master nonce
    // or role.
    const QByteArray slaveProof = proof(Session::Slave, key, port, station, masterNonce, slaveNonce);
    EXPECT_TRUE(proofHolds(Session::Slave, key, port, station, masterNonce, slaveNonce, slaveProof));
    EXPECT_FALSE(proofHolds(Session::Slave, other, port, station, masterNonce, slaveNonce, slaveProof));   // no key
    EXPECT_FALSE(proofHolds(Session::Slave, key, port, 6, masterNonce, slaveNonce, slaveProof));           // spoofed station
    EXPECT_FALSE(proofHolds(Session::Slave, key, port, station, newNonce(), slaveNonce, slaveProof));      // replayed
    // The same inputs under the master role fail, so a slave's proof sent back cannot pass as the
    // master's.
    EXPECT_FALSE(proofHolds(Session::Master, key, port, station, masterNonce, slaveNonce, slaveProof));    // reflected
    EXPECT_TRUE(proofHolds(Session::Master, key, port, station, masterNonce, slaveNonce,
                           proof(Session::Master, key, port, station, masterNonce, slaveNonce)));
}

TEST(SkyrelaySession, SealedMessagesRefuseChangesReplaysAndReflections)
{
    const QByteArray key = newNetworkKey(), mn = newNonce(), sn = newNonce();
    // Both ends are built from identical key, port, station and nonces, differing only in role.
    Session master(Session::Master, key, 14373, 3, mn, sn), slave(Session::Slave, key, 14373, 3, mn, sn);
    const QByteArray qso = "QSO|3|    1 DL1ABC   |rest with | and \r\n inside|CW|14025|RUN|DL7TEV|";
    const QByteArray a = slave.seal(qso), b = slave.seal("ALIVE|3|");
    EXPECT_EQ(master.open(a), qso);
    EXPECT_FALSE(master.open(a));                 // replayed
    QByteArray changed = b;
    changed[10] = char(changed[10] ^ 1);
    EXPECT_FALSE(master.open(changed));           // changed
    EXPECT_EQ(master.open(b), QByteArray("ALIVE|3|"));
    const QByteArray c = slave.seal("one"), d = slave.seal("two");
    // d is refused before c has been opened, yet afterwards c and then d both open. A refused
    // message does not move the receiver's expected position.
    EXPECT_FALSE(master.open(d));                 // out of order
    EXPECT_EQ(master.open(c), QByteArray("one"));
    EXPECT_EQ(master.open(d), QByteArray("two"));
    // The master's own message sent back to it, or one of another connection.
    const QByteArray fromMaster = master.seal("OK|1|");
    // The role is part of the seal, so the master cannot open its own message. A session differing
    // only in the master nonce is refused too.
    EXPECT_FALSE(master.open(fromMaster));
    Session elsewhere(Session::Slave, key, 14373, 3, newNonce(), sn);
    EXPECT_FALSE(master.open(elsewhere.seal("QSO|3|")));
    EXPECT_EQ(slave.open(fromMaster), QByteArray("OK|1|"));
    EXPECT_FALSE(master.open(QByteArray(10, 'x')));
}

} // namespace
