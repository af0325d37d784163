/*
 * Builds and parses the bridge's length-prefixed frames. FrameWriter keeps four placeholder bytes
 * in front, appends the type letter and fields, and finish() fills in the length. FrameReader
 * walks one frame with a cursor, and any short read stays bad. FrameBuffer gathers stream bytes
 * and cuts whole frames from them.
 */
#include "winbridge/frames.h"

namespace tev::bridge {

FrameWriter::FrameWriter(char type)
{
    m_bytes.reserve(64);
    // Placeholder for the length; finish() writes over it, so the fields always start at byte 4.
    m_bytes.append(4, '\0');
    m_bytes.append(type);
}

FrameWriter &FrameWriter::u8(std::uint8_t v)
{
    m_bytes.append(char(v));
    return *this;
}

FrameWriter &FrameWriter::number(std::uint64_t v, int bytes)
{
    // Low byte first: number(0x0102, 4) appends 02 01 00 00.
    for (int i = 0; i < bytes; ++i)
        m_bytes.append(char(v >> (8 * i)));
    return *this;
}

FrameWriter &FrameWriter::text(const QString &s)
{
    const QByteArray utf8 = s.toUtf8().left(kTextMax);
    // The length goes low byte first, so a 300-byte text starts 2C 01; kTextMax (1024) always fits
    // in the two bytes.
    m_bytes.append(char(utf8.size() & 0xff)).append(char(utf8.size() >> 8)).append(utf8);
    return *this;
}

QByteArray FrameWriter::finish() const
{
    QByteArray out = m_bytes;
    // The length counts the type letter and fields but not itself: FrameWriter('L').finish() gives
    // 01 00 00 00 'L'.
    const auto n = std::uint32_t(out.size() - 4);
    for (int i = 0; i < 4; ++i)
        out[i] = char(n >> (8 * i));
    return out;
}

bool FrameReader::take(qsizetype n)
{
    // Once bad, every later take fails, so later fields read as 0 and the caller checks bad() once
    // at the end.
    if (m_bad || m_frame.size() - m_at < n)
        m_bad = true;
    return !m_bad;
}

std::uint8_t FrameReader::u8() { return take(1) ? std::uint8_t(m_frame[m_at++]) : 0; }

std::uint64_t FrameReader::number(int bytes)
{
    if (!take(bytes))
        return 0;
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= std::uint64_t(std::uint8_t(m_frame[m_at + i])) << (8 * i);
    m_at += bytes;
    return v;
}

QString FrameReader::text()
{
    const std::uint8_t low = u8();   // the two reads in order: the operands of | are not
    const qsizetype n = low | (qsizetype(u8()) << 8);
    if (!take(n))
        return {};
    const QString s = QString::fromUtf8(m_frame.constData() + m_at, n);
    m_at += n;
    return s;
}

std::optional<QByteArray> FrameBuffer::next()
{
    if (m_broken || m_bytes.size() - m_at < 4)
        return std::nullopt;
    const auto *p = reinterpret_cast<const unsigned char *>(m_bytes.constData() + m_at);
    // Bytes 10 00 00 00 give a frame of 16 bytes after the prefix.
    const qsizetype n = qsizetype(p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24));
    // A length of 0 cannot hold even a type letter.
    if (n == 0 || n > kFrameMax) {
        m_broken = true;
        m_bytes.clear();
        return std::nullopt;
    }
    if (m_bytes.size() - m_at - 4 < n)
        return std::nullopt;
    QByteArray frame = m_bytes.mid(m_at + 4, n);
    m_at += 4 + n;
    // The buffer is emptied when all of it is used; otherwise the used prefix is removed only past
    // 4096 bytes, not after every frame.
    if (m_at == m_bytes.size()) {
        m_bytes.clear();
        m_at = 0;
    } else if (m_at > 4096) {
        m_bytes.remove(0, m_at);
        m_at = 0;
    }
    return frame;
}

} // namespace tev::bridge
