#include "sidecar/digital/macros.h"

namespace tev::digital {

// One pass over the macro: every placeholder in its upper-case spelling is
// replaced by its value, and a value is never read again, so a received word
// such as "<TU>" in a name field is sent as it stands and asks nothing of the
// host. A placeholder written otherwise ("<cr>") stays in the text.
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
    if ((v.contestMode == 304 || v.contestMode == 308) && t.contains(u"<TXTIME#>") && txTime.isEmpty() && sending) {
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
    struct Placeholder {
        QLatin1String name;
        QString value;
        bool *action = nullptr;   // side-effect placeholders: only when sending
    };
    const Placeholder placeholders[] = {
        {QLatin1String("<CALL>"), v.ownCall},
        {QLatin1String("<RXCALL>"), v.rxCall},
        {QLatin1String("<CR>"), QStringLiteral("\r\n")},
        {QLatin1String("<BD>"), v.band},
        {QLatin1String("<RXRAP>"), log("RXRAP", "599")},
        {QLatin1String("<TXRAP>"), log("TXRAP", "599")},
        {QLatin1String("<TX#>"), txNumber},
        {QLatin1String("<RX#>"), log("RX", "000")},
        {QLatin1String("<RXNAME>"), log("RXNAME", "NAME")},
        {QLatin1String("<TX#B4>"), log("TXB4", "000")},
        {QLatin1String("<RXCALLB4>"), log("RXCALLB4", "XX1XX")},
        {QLatin1String("<TXTIME#>"), txTime},
        {QLatin1String("<BLANK>"), QStringLiteral(" ")},
        {QLatin1String("<WIPE>"), {}, &e.wipe},
        {QLatin1String("<TU>"), {}, &e.save},
        {QLatin1String("<RITCLEAR>"), {}, &e.ritClear},
        {QLatin1String("<SP>"), {}, &e.sp},
        {QLatin1String("<RUN>"), {}, &e.run},
    };
    QString out;
    out.reserve(t.size() + 32);
    const QStringView text(t);
    for (qsizetype i = 0; i < text.size();) {
        const Placeholder *found = nullptr;
        if (text[i] == u'<')
            for (const Placeholder &p : placeholders)
                if ((!p.action || sending) && text.sliced(i).startsWith(p.name)) {
                    found = &p;
                    break;
                }
        if (!found) {
            out += text[i++];
            continue;
        }
        out += found->value;
        if (found->action)
            *found->action = true;
        i += found->name.size();
    }
    e.text = out;
    return e;
}

} // namespace tev::digital
