#pragma once
// A small XML-RPC codec for fldigi's control interface: a method call with
// plain parameters, and the answer's single value or its fault.
#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantList>

namespace tev::digital::xmlrpc {

// Parameters: QString (string), int (int), double, bool (boolean), QByteArray (base64).
QByteArray methodCall(const QString &method, const QVariantList &params = {});

struct Response {
    bool ok = false;    // a well-formed answer without a fault
    QVariant value;     // string, int, double, bool or QByteArray (base64); invalid for an empty answer
    QString fault;      // the fault string, or why the answer could not be read
};
// An answer longer than this is refused unread (fldigi's are a few hundred bytes).
inline constexpr qsizetype kMaxResponseBytes = 1 << 20;
Response parseResponse(const QByteArray &body);

} // namespace tev::digital::xmlrpc
