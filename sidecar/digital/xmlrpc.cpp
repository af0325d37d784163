/*
 * Builds XML-RPC request bodies and reads their answers. methodCall writes one param and value
 * element per parameter, tagged by the QVariant's type. parseResponse walks the answer's start
 * tags and hands the first value element it meets to readValue. readValue reads scalars into
 * QVariants and a struct into a QVariantMap keyed by member name, and its depth cap stops deep
 * nesting. A fault element anywhere makes parseResponse treat that first value as the fault struct
 * and report its faultString instead of a value.
 */
#include "sidecar/digital/xmlrpc.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace tev::digital::xmlrpc {

QByteArray methodCall(const QString &method, const QVariantList &params)
{
    QByteArray out;
    // The writer appends into out as elements are written, so out holds the whole document only
    // after writeEndDocument.
    QXmlStreamWriter w(&out);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("methodCall"));
    w.writeTextElement(QStringLiteral("methodName"), method);
    w.writeStartElement(QStringLiteral("params"));
    for (const QVariant &p : params) {
        w.writeStartElement(QStringLiteral("param"));
        w.writeStartElement(QStringLiteral("value"));
        // Any type other than int, double, bool or QByteArray goes through toString as a string,
        // QString included.
        switch (p.typeId()) {
        case QMetaType::Int: w.writeTextElement(QStringLiteral("int"), QString::number(p.toInt())); break;
        // With 17 significant digits the double reads back as the same value, e.g. 0.1 is written
        // as 0.10000000000000001.
        case QMetaType::Double: w.writeTextElement(QStringLiteral("double"), QString::number(p.toDouble(), 'g', 17)); break;
        case QMetaType::Bool: w.writeTextElement(QStringLiteral("boolean"), p.toBool() ? QStringLiteral("1") : QStringLiteral("0")); break;
        case QMetaType::QByteArray: w.writeTextElement(QStringLiteral("base64"), QString::fromLatin1(p.toByteArray().toBase64())); break;
        default: w.writeTextElement(QStringLiteral("string"), p.toString()); break;
        }
        // Closes value, then param; the two end calls after the loop close params and methodCall.
        w.writeEndElement();
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

namespace {

// fldigi's answers are a scalar or a fault's struct of two scalars: a value
// nested deeper than this is no answer of fldigi's, and reading it on would
// take a stack frame a level (whatever answers on its port could end us).
constexpr int kMaxDepth = 8;

// Reads one <value> whose start tag was just read; scalars only, a struct
// gives its members by name (a fault's code and string).
QVariant readValue(QXmlStreamReader &r, int depth = 0)
{
    // Checked once per nesting level. raiseError makes atEnd true for every caller's loop, and
    // parseResponse reports the error text.
    if (depth > kMaxDepth) {
        r.raiseError(QStringLiteral("values nested deeper than %1").arg(kMaxDepth));
        return {};
    }
    QVariant value;
    QString text;
    // Once a type element has started, whitespace around it no longer counts as the value's text.
    bool typed = false;
    while (!r.atEnd()) {
        const auto token = r.readNext();
        // Text directly under value, kept in case no type element follows.
        if (token == QXmlStreamReader::Characters && !typed) {
            text += r.text();
        } else if (token == QXmlStreamReader::StartElement) {
            typed = true;
            const QStringView type = r.name();
            if (type == u"struct") {
                QVariantMap members;
                QString name;
                // The outer loop steps through the members and the inner loop through each
                // member's children. A value is stored under the name read last, so within a
                // member the name has to come before the value.
                while (r.readNextStartElement()) {   // <member>
                    while (r.readNextStartElement()) {
                        if (r.name() == u"name")
                            name = r.readElementText();
                        else if (r.name() == u"value")
                            members.insert(name, readValue(r, depth + 1));
                        else
                            r.skipCurrentElement();
                    }
                }
                // The reader now stands on the struct's end tag; the loop goes on until it meets
                // the value's end tag.
                value = members;
            } else {
                // readElementText consumes the type's end tag too, and it raises an error if the
                // type element has child elements.
                const QString t = r.readElementText();
                if (type == u"i4" || type == u"int")
                    value = t.trimmed().toInt();
                else if (type == u"double")
                    value = t.trimmed().toDouble();
                else if (type == u"boolean")
                    value = t.trimmed() == u"1";
                else if (type == u"base64")
                    value = QByteArray::fromBase64(t.toLatin1());
                else if (type == u"string")
                    value = t;
                else
                    value = t;   // nil and the rest: their text
            }
        } else if (token == QXmlStreamReader::EndElement && r.name() == u"value") {
            // Leaves the reader on this value's end tag, so the caller resumes after it.
            break;
        }
    }
    // For example, a value element holding only abc gives the string abc, and an empty value
    // element gives an invalid QVariant.
    if (!typed && !text.isEmpty())
        value = text;   // a value without a type is a string
    return value;
}

} // namespace

Response parseResponse(const QByteArray &body)
{
    Response out;
    if (body.size() > kMaxResponseBytes) {
        out.fault = QStringLiteral("answer of %1 bytes: too long").arg(body.size());
        return out;
    }
    QXmlStreamReader r(body);
    bool fault = false, seen = false;
    while (!r.atEnd()) {
        // The walk runs to the document's end, so a fault tag or a syntax error after the first
        // value is still noticed.
        if (r.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (r.name() == u"fault")
            fault = true;
        else if (r.name() == u"value" && !seen) {
            seen = true;
            out.value = readValue(r);
        }
    }
    // Checked before the fault, so a fault that cannot be read is reported as unreadable.
    if (r.hasError()) {
        out.fault = QStringLiteral("unreadable answer: ") + r.errorString();
        return out;
    }
    if (fault) {
        // A fault value that is not a struct, or one without faultString, gives the text "fault".
        const QVariantMap m = out.value.toMap();
        out.fault = m.value(QStringLiteral("faultString"), QStringLiteral("fault")).toString();
        out.value = {};
        return out;
    }
    // ok is set only here. An answer without any value element is ok with an invalid value.
    out.ok = true;
    return out;
}

} // namespace tev::digital::xmlrpc
