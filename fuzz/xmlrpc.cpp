// fldigi's XML-RPC answers on any bytes: an answer reads into a value of
// the kinds the codec knows, or into a fault with its reason, never both and
// never neither; a string answer comes back as the string it carries; a
// method call we write is well-formed XML whatever its text.
//
// The input's first byte picks the check: the bytes as an answer, or the
// rest as the text of a string answer and of a call's parameter.
#include "common/cp1252.h"
#include "fuzz/check.h"
#include "sidecar/digital/xmlrpc.h"

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>

#include <cstdint>

namespace x = tev::digital::xmlrpc;

namespace {

// What XML 1.0 can carry at all.
bool xmlCharacters(const QString &s)
{
    for (QChar c : s) {
        const char16_t u = c.unicode();
        if (u < 0x20 && u != 0x09 && u != 0x0A && u != 0x0D)
            return false;
        if (u == 0xFFFE || u == 0xFFFF || c.isSurrogate())
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray rest(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    if (data[0] % 2 == 0) {
        const x::Response r = x::parseResponse(rest);
        FUZZ_CHECK(r.ok != !r.fault.isEmpty(), "ok %d with fault \"%s\"", int(r.ok), qPrintable(r.fault));
        if (r.ok && r.value.isValid()) {
            const int type = r.value.typeId();
            FUZZ_CHECK(type == QMetaType::QString || type == QMetaType::Int || type == QMetaType::Double || type == QMetaType::Bool
                           || type == QMetaType::QByteArray || type == QMetaType::QVariantList || type == QMetaType::QVariantMap,
                       "a value of type %s", r.value.typeName());
        }
        return 0;
    }
    const QString text = tev::cp1252Decode(rest);
    if (!xmlCharacters(text))
        return 0;
    const QByteArray answer = "<?xml version=\"1.0\"?><methodResponse><params><param><value><string>"
        // a CR as a reference: XML text would read a bare one as a line feed
        + text.toHtmlEscaped().replace(u'\r', QStringLiteral("&#13;")).toUtf8() + "</string></value></param></params></methodResponse>";
    const x::Response r = x::parseResponse(answer);
    FUZZ_CHECK(r.ok && r.value.toString() == text, "a string answer of %lld characters reads as \"%s\" (%s)",
               static_cast<long long>(text.size()), qPrintable(r.value.toString().left(80)), qPrintable(r.fault));

    QXmlStreamReader call(x::methodCall(QStringLiteral("main.tx"), {text, 7, 2.5, true, rest}));
    while (!call.atEnd())
        call.readNext();
    FUZZ_CHECK(!call.hasError(), "our call is no XML: %s", qPrintable(call.errorString()));
    return 0;
}
