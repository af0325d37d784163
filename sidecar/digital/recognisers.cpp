/*
 * Runs each recognizer at its point around a piece and gathers what it finds into one Detected for
 * the caller to act on.
 */
#include "sidecar/digital/recognisers.h"

namespace tev::digital {

Detected Recognisers::before(ReceivedText &text, const QString &piece, const DetectionContext &context)
{
    Detected out;
    if (context.masterCallCheck)
        masterCallRecognition(text, m_master, m_gap, context, out);
    // The word end runs only for a piece that is a single blank or a CR LF, after master-call
    // recognition has had its turn.
    if (piece == u" " || piece == u"\r\n")
        Word_End_Detection(text, context, out);
    return out;
}

Detected Recognisers::after(const ReceivedText &text, qsizetype addedLength, const DetectionContext &context)
{
    Detected out;
    if (!context.autoReport)
        return out;
    if (const std::optional<QString> piece = m_trigger.added(text, addedLength, context))
        Contest_Exchange_Recognise(*piece, false, context, out);
    return out;
}

Detected Recognisers::clickedExchange(const QString &word, const DetectionContext &context)
{
    Detected out;
    if (!context.rxCall.isEmpty() && context.contest > 100)
        Contest_Exchange_Recognise(word, true, context, out);
    return out;
}

} // namespace tev::digital
