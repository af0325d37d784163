#include "sidecar/digital/macros.h"

namespace tev::digital {
namespace {

// Found without regard to case, replaced only in its upper-case spelling.
bool replacePlaceholder(QString &text, const QString &name, const QString &value)
{
    if (!text.contains(name, Qt::CaseInsensitive))
        return false;
    text.replace(name, value, Qt::CaseSensitive);
    return true;
}

} // namespace

Expansion Macro_Expand(const QString &given, const MacroValues &v, bool sending)
{
    Expansion e;
    QString t = given;
    if (t == u"AUTOCQ")
        t = QStringLiteral("<CR>CQ CQ de <CALL> <CALL> k<CR>");
    else if (t == u"CALLTEXT")
        t = QStringLiteral("<RXCALL> <TXRAP> <TX#>");
    else if (t == u"SUPTEXT")
        t = QStringLiteral("<CR> <CALL> <CALL> <CR>");

    QString txTime = v.txTime;
    if ((v.contestMode == 304 || v.contestMode == 308) && t.contains(u"<TXTIME#>", Qt::CaseInsensitive)
        && txTime.isEmpty() && sending) {
        txTime = QString(v.actualUtc).remove(u':');
        e.newTxTime = txTime;
    }
    auto log = [&](const char *key, const char *fallback) {
        return v.fromLog ? v.fromLog(QLatin1String(key), QLatin1String(fallback)) : QLatin1String(fallback);
    };
    QString txNumber = log("TX", "000");
    if (v.leadingZeros)
        for (int i = 0; i < 2 && txNumber.startsWith(u'0'); ++i)
            txNumber.remove(0, 1);
    const std::pair<const char *, QString> values[] = {
        {"<CALL>", v.ownCall},
        {"<RXCALL>", v.rxCall},
        {"<CR>", QStringLiteral("\r\n")},
        {"<BD>", v.band},
        {"<RXRAP>", log("RXRAP", "599")},
        {"<TXRAP>", log("TXRAP", "599")},
        {"<TX#>", txNumber},
        {"<RX#>", log("RX", "000")},
        {"<RXNAME>", log("RXNAME", "NAME")},
        {"<TX#B4>", log("TXB4", "000")},
        {"<RXCALLB4>", log("RXCALLB4", "XX1XX")},
        {"<TXTIME#>", txTime},
        {"<BLANK>", QStringLiteral(" ")},
    };
    for (const auto &[name, value] : values)
        replacePlaceholder(t, QLatin1String(name), value);
    if (sending) {
        const std::pair<const char *, bool *> actions[] = {
            {"<WIPE>", &e.wipe}, {"<TU>", &e.save}, {"<RITCLEAR>", &e.ritClear}, {"<SP>", &e.sp}, {"<RUN>", &e.run}};
        for (const auto &[name, flag] : actions)
            *flag = replacePlaceholder(t, QLatin1String(name), QString());
    }
    e.text = t;
    return e;
}

} // namespace tev::digital
