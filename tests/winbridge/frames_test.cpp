// The bridge's frames: what one side writes the other reads back, however
// the stream is cut, and a stream out of bounds is broken for good.
#include "winbridge/frames.h"

#include <gtest/gtest.h>

using tev::bridge::FrameBuffer;
using tev::bridge::FrameReader;
using tev::bridge::FrameWriter;
using tev::bridge::kFrameMax;

// The stream holds an 'M' frame then an 'H' frame, and it is split at every position. Both halves
// are fed in order, and each cut must still give exactly two whole frames.
TEST(BridgeFrames, FieldsComeBackHoweverTheStreamIsCut)
{
    const QByteArray stream = FrameWriter('M').text(QStringLiteral("DummyForm1")).u32(2053).u64(14).u64(quint64(-3))
                                  .text(QStringLiteral("Grüße")).finish()
        + FrameWriter('H').u32(0xDEADBEEF).u8(1).finish();
    // The cut runs from 0 to size inclusive, so an empty first half and an empty second half are
    // both tried.
    for (qsizetype cut = 0; cut <= stream.size(); ++cut) {
        SCOPED_TRACE(cut);
        FrameBuffer buffer;
        std::vector<QByteArray> frames;
        for (const QByteArray &part : {stream.left(cut), stream.mid(cut)}) {
            buffer.append(part);
            // next() is drained after each append; a frame cut in two stays buffered until its
            // rest arrives.
            while (auto f = buffer.next())
                frames.push_back(*f);
        }
        ASSERT_EQ(frames.size(), 2u);
        FrameReader m(frames[0]);
        EXPECT_EQ(m.u8(), 'M');
        EXPECT_EQ(m.text(), u"DummyForm1");
        EXPECT_EQ(m.u32(), 2053u);
        EXPECT_EQ(m.u64(), 14u);
        // quint64(-3) is written as an unsigned field and comes back as -3 through the signed
        // cast.
        EXPECT_EQ(qint64(m.u64()), -3);
        EXPECT_EQ(m.text(), QStringLiteral("Grüße"));
        EXPECT_TRUE(m.atEnd());
        EXPECT_FALSE(m.bad());
        FrameReader h(frames[1]);
        EXPECT_EQ(h.u8(), 'H');
        EXPECT_EQ(h.u32(), 0xDEADBEEFu);
        EXPECT_EQ(h.u8(), 1);
        EXPECT_FALSE(buffer.broken());
    }
}

TEST(BridgeFrames, LengthsOutOfBoundsBreakTheStream)
{
    struct Case {
        const char *name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"zero length", QByteArray("\0\0\0\0", 4)},
        {"one byte over the bound", QByteArray("\x01\x00\x01\x00", 4)},
        {"a megabyte", QByteArray("\x00\x00\x10\x00", 4) + QByteArray(100, 'x')},
        {"all ones", QByteArray("\xff\xff\xff\xff", 4)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FrameBuffer buffer;
        buffer.append(FrameWriter('H').u32(1).u8(1).finish() + c.bytes);
        // The whole frame before the bad prefix is still handed out.
        EXPECT_TRUE(buffer.next().has_value());   // the whole frame before still counts
        EXPECT_FALSE(buffer.next().has_value());
        EXPECT_TRUE(buffer.broken());
        // Once broken, even a valid frame appended later is refused.
        buffer.append(FrameWriter('H').u32(2).u8(0).finish());
        EXPECT_FALSE(buffer.next().has_value());   // broken for good
    }
    QByteArray biggest(4, '\0');   // exactly at the bound: a frame
    for (int i = 0; i < 4; ++i)
        biggest[i] = char(kFrameMax >> (8 * i));
    FrameBuffer atBound;
    atBound.append(biggest + QByteArray(kFrameMax, 'X'));
    // value_or keeps a missing frame from throwing, so it fails as a size mismatch instead.
    EXPECT_EQ(atBound.next().value_or(QByteArray()).size(), kFrameMax);
}

TEST(BridgeFrames, ReadsPastTheEndAreBadNotWild)
{
    // mid(4) drops the length prefix, the same shape next() returns: the type byte first.
    const QByteArray frame = FrameWriter('Q').u32(7).finish().mid(4);
    FrameReader r(frame);
    EXPECT_EQ(r.u8(), 'Q');
    EXPECT_EQ(r.u32(), 7u);
    // A read past the end gives 0 and sets bad.
    EXPECT_EQ(r.u64(), 0u);
    EXPECT_TRUE(r.bad());

    QByteArray lying = FrameWriter('O').text(QStringLiteral("abc")).finish().mid(4);
    // Byte 1 starts the text's length field; 200 there claims more bytes than the frame holds.
    lying[1] = char(200);   // a text longer than the frame
    FrameReader t(lying);
    t.u8();
    EXPECT_TRUE(t.text().isEmpty());
    EXPECT_TRUE(t.bad());

    const QByteArray longFrame = FrameWriter('O').text(QString(5000, u'a')).finish().mid(4);
    FrameReader longText(longFrame);
    longText.u8();
    // A text longer than kTextMax comes back cut to kTextMax characters.
    EXPECT_EQ(longText.text().size(), tev::bridge::kTextMax);
}
