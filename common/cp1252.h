#pragma once
// Windows-1252, the code page of every text file the host shares with us.
// Bytes 0x80..0x9F carry the typographic characters; the five bytes that
// Windows leaves undefined map to the C1 control of the same number, so any
// byte string survives a decode/encode round trip unchanged.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace tev {

QString cp1252Decode(QByteArrayView bytes);
// One byte's character (a stream read a byte at a time).
QChar cp1252Char(char byte);
// Characters outside the code page become '?'.
QByteArray cp1252Encode(QStringView text);

} // namespace tev
