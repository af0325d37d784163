// What a modem receives, on any bytes, as the digital terminal takes it:
// piece by piece into the received text, the recognisers before and after
// each piece. The text keeps its bound, a saved line its length, and no
// control character (line noise) reaches a detected call or a value handed
// to the host.
//
// The input's first byte picks the contest and the pieces' length.
#include "common/cp1252.h"
#include "fuzz/check.h"
#include "sidecar/digital/receivedtext.h"
#include "sidecar/digital/recognisers.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace d = tev::digital;

namespace {

bool control(const QString &s)
{
    for (QChar c : s)
        if (c.unicode() < 0x20)
            return true;
    return false;
}

void checkDetected(const d::Detected &found)
{
    FUZZ_CHECK(!control(found.detectedCall) && found.detectedCall.size() <= 32, "detected call \"%s\"",
               qPrintable(found.detectedCall));
    for (const auto &[key, value] : found.toHost)
        FUZZ_CHECK(!control(value), "a control character in %s for the host", qPrintable(key));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    static const int kContests[] = {100, 119, 300, 304, 308, 101, 200, 112};
    d::DetectionContext context;
    context.ownCall = QStringLiteral("DL1XYZ");
    context.rxCall = QStringLiteral("K1ABC");
    context.contest = kContests[data[0] % 8];
    context.ex = QStringLiteral("DX");
    context.actualUtc = QStringLiteral("12:34");
    context.autoReport = true;
    context.judge = [](const QString &call) { return d::CallVerdict{int(call.size() % 4), call.size() % 3 == 0}; };
    context.qtcCount = [](const QString &) { return 0; };
    context.fromLog = [](const QString &) { return QString(); };
    context.stateList = [](const QString &, const QString &, const QString &) { return QStringLiteral("UNKNOWN"); };

    d::ReceivedText received;
    d::Recognisers recognisers;
    const qsizetype pieceLength = 1 + (data[0] >> 3) % 32;
    const QString all = tev::cp1252Decode(QByteArrayView(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1)));
    for (qsizetype at = 0; at < all.size(); at += pieceLength) {
        const QString piece = d::ReceivedText::lineEnds(QStringView(all).sliced(at, std::min(pieceLength, all.size() - at)));
        const bool detecting = received.text().size() > 20;
        if (detecting)
            checkDetected(recognisers.before(received, piece, context));
        const d::ReceivedText::Insert in = received.addText(piece, false, true);
        for (const QString &line : in.savedLines)
            FUZZ_CHECK(line.size() <= d::ReceivedText::kSavedLine + 2 && !line.contains(QChar(0)), "a saved line of %lld characters",
                       static_cast<long long>(line.size()));
        FUZZ_CHECK(received.text().size() <= d::ReceivedText::kLimit + pieceLength + 2, "received text of %lld characters",
                   static_cast<long long>(received.text().size()));
        if (!in.text.isEmpty() && detecting)
            checkDetected(recognisers.after(received, in.text.size(), context));
    }
    return 0;
}
