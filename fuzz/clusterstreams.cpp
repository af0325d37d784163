// A cluster node's bytes as the telnet link and the TNC's terminal mode
// take them: no line is longer than the bound, none holds a byte that ends
// a line, the answers to the node's option negotiation are refusals only,
// and the lines do not depend on how the bytes were cut into reads (the
// input fed whole and fed in two pieces at a place the first byte picks).
#include "fuzz/check.h"
#include "sidecar/cluster/sources.h"

#include <QByteArray>
#include <QStringList>

#include <cstdint>

namespace {

void checkLines(const QStringList &lines, bool telnet)
{
    for (const QString &line : lines) {
        FUZZ_CHECK(line.size() <= tev::cluster::kMaxLine, "a line of %lld characters", static_cast<long long>(line.size()));
        FUZZ_CHECK(line.size() > 1, "a line of %lld characters handed on", static_cast<long long>(line.size()));
        FUZZ_CHECK(!line.contains(u'\n') && !line.contains(QChar(0)) && (!telnet || (!line.contains(u'\r') && !line.contains(QChar(7)))),
                   "a line end inside \"%s\"", qPrintable(line));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const qsizetype cut = bytes.isEmpty() ? 0 : data[0] % (bytes.size() + 1);

    tev::cluster::TelnetAssembler whole, pieces;
    QByteArray replies, pieceReplies;
    const QStringList lines = whole.feed(bytes, &replies);
    QStringList pieceLines = pieces.feed(QByteArrayView(bytes).first(cut), &pieceReplies);
    pieceLines += pieces.feed(QByteArrayView(bytes).sliced(cut), &pieceReplies);
    checkLines(lines, true);
    FUZZ_CHECK(lines == pieceLines, "%lld lines whole, %lld when cut at %lld", static_cast<long long>(lines.size()),
               static_cast<long long>(pieceLines.size()), static_cast<long long>(cut));
    FUZZ_CHECK(replies == pieceReplies, "other answers when cut at %lld", static_cast<long long>(cut));
    FUZZ_CHECK(replies.size() % 3 == 0, "an answer of %lld bytes", static_cast<long long>(replies.size()));
    for (qsizetype i = 0; i + 2 < replies.size(); i += 3) {
        const auto verb = quint8(replies[i + 1]);
        FUZZ_CHECK(quint8(replies[i]) == 255 && (verb == 254 || verb == 252), "an answer that is not a refusal: %s",
                   replies.toHex().constData());
    }

    for (bool terminal : {true, false}) {
        tev::cluster::TncAssembler tncWhole(terminal), tncPieces(terminal);
        const QStringList tncLines = tncWhole.feed(bytes);
        QStringList tncPieceLines = tncPieces.feed(QByteArrayView(bytes).first(cut));
        tncPieceLines += tncPieces.feed(QByteArrayView(bytes).sliced(cut));
        checkLines(tncLines, false);
        FUZZ_CHECK(tncLines == tncPieceLines, "the TNC's lines differ when cut at %lld", static_cast<long long>(cut));
    }
    return 0;
}
