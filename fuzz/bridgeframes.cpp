// The frames between winbridge and tevbridge.exe, on any byte stream: the
// frames cut from a stream are the same however it arrives in reads, none
// is longer than the bound, a broken stream stays broken, and every field
// reader stops at the frame's end. A frame we write reads back field by
// field (a text cut to its bound).
//
// The input's first byte picks where the stream is cut into two reads.
#include "fuzz/check.h"
#include "winbridge/frames.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace b = tev::bridge;

namespace {

std::vector<QByteArray> frames(b::FrameBuffer &buffer, const QByteArray &bytes)
{
    std::vector<QByteArray> out;
    buffer.append(bytes);
    while (const std::optional<QByteArray> f = buffer.next())
        out.push_back(*f);
    return out;
}

// Every field kind read until the frame ends: never past it.
void readAll(const QByteArray &frame)
{
    b::FrameReader r(frame);
    for (int i = 0; i < 64 && !r.atEnd() && !r.bad(); ++i) {
        switch (i % 4) {
        case 0: r.u8(); break;
        case 1: r.u32(); break;
        case 2: r.text(); break;
        default: r.u64(); break;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray stream(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const qsizetype cut = stream.isEmpty() ? 0 : data[0] % (stream.size() + 1);
    b::FrameBuffer whole, pieces;
    const std::vector<QByteArray> all = frames(whole, stream);
    std::vector<QByteArray> cutUp = frames(pieces, stream.first(cut));
    const bool brokenEarly = pieces.broken();
    for (const QByteArray &f : frames(pieces, stream.sliced(cut)))
        cutUp.push_back(f);
    FUZZ_CHECK(all == cutUp, "%zu frames whole, %zu when cut at %lld", all.size(), cutUp.size(), static_cast<long long>(cut));
    FUZZ_CHECK(whole.broken() == pieces.broken() && (!brokenEarly || pieces.broken()), "broken differs when cut at %lld",
               static_cast<long long>(cut));
    for (const QByteArray &f : all) {
        FUZZ_CHECK(!f.isEmpty() && f.size() <= b::kFrameMax, "a frame of %lld bytes", static_cast<long long>(f.size()));
        readAll(f);
    }

    // An 'M' frame of ours: title, message, wParam, lParam, name, stream, number.
    const QString title = QString::fromUtf8(stream.left(stream.size() / 2));
    const QString name = QString::fromUtf8(stream.mid(stream.size() / 2));
    const std::uint32_t msg = data[0] * 257u, w = std::uint32_t(size), l = ~std::uint32_t(size);
    const QByteArray written = b::FrameWriter('M').text(title).u32(msg).u32(w).u32(l).text(name).u64(0x0123456789abcdefull).u32(7).finish();
    b::FrameBuffer in;
    const std::vector<QByteArray> read = frames(in, written);
    FUZZ_CHECK(read.size() == 1, "our frame cut into %zu", read.size());
    b::FrameReader r(read[0]);
    FUZZ_CHECK(r.u8() == 'M', "the type letter");
    auto cutText = [](const QString &s) { return QString::fromUtf8(s.toUtf8().left(b::kTextMax)); };
    const QString titleBack = r.text();
    const std::uint32_t msgBack = r.u32(), wBack = r.u32(), lBack = r.u32();
    const QString nameBack = r.text();
    const std::uint64_t streamBack = r.u64();
    const std::uint32_t numberBack = r.u32();
    FUZZ_CHECK(!r.bad() && r.atEnd(), "our frame reads past or short of its end");
    FUZZ_CHECK(titleBack == cutText(title) && nameBack == cutText(name), "a text came back otherwise (%lld, %lld bytes)",
               static_cast<long long>(title.toUtf8().size()), static_cast<long long>(name.toUtf8().size()));
    FUZZ_CHECK(msgBack == msg && wBack == w && lBack == l && streamBack == 0x0123456789abcdefull && numberBack == 7,
               "a number came back otherwise");
    return 0;
}
