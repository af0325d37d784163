#pragma once
// The frames between winbridge and tevbridge.exe (the Windows half under
// Wine): a 4-byte little-endian length (1 to kFrameMax), then a type letter
// and its fields. Numbers are little-endian; a text is a 2-byte length and
// UTF-8 bytes. Pure: no sockets.
//
// From tevbridge.exe:  'T' token            the first frame, else the connection ends
//                      'M' title msg w l name stream number
//                                           a message posted to a mirrored window
//                                           (name: a registered message's name, or empty;
//                                           number: 1, 2, ... in this run of tevbridge.exe,
//                                           whose stream is a random number)
//                      'H' id alive         the answer to 'Q'
// To tevbridge.exe:    'O' title / 'C' title    a companion window appeared / went
//                      'L'                  after the 'O's of a new connection: the
//                                           companion windows not named are gone
//                      'A' count            this many of the connection's 'M's were
//                                           handed on (tevbridge.exe keeps the rest
//                                           and sends them again on a new connection)
//                      'P' handle msg w l   a message for the host's window (handle 0:
//                                           the window titled "TevLog")
//                      'Q' id handle        is the host's window still there?
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace tev::bridge {

inline constexpr qsizetype kFrameMax = 65536;
inline constexpr qsizetype kTextMax = 1024;

class FrameWriter {
public:
    explicit FrameWriter(char type);
    FrameWriter &u8(std::uint8_t v);
    FrameWriter &u32(std::uint32_t v) { return number(v, 4); }
    FrameWriter &u64(std::uint64_t v) { return number(v, 8); }
    FrameWriter &text(const QString &s);   // cut to kTextMax bytes
    // The frame with its length in front.
    QByteArray finish() const;

private:
    FrameWriter &number(std::uint64_t v, int bytes);   // little-endian
    QByteArray m_bytes;
};

// Reads the fields of one frame; a read past its end sets bad() and gives 0.
class FrameReader {
public:
    explicit FrameReader(const QByteArray &frame) : m_frame(frame) {}
    FrameReader(QByteArray &&) = delete;   // it reads the caller's bytes: a temporary's would be gone
    std::uint8_t u8();
    std::uint32_t u32() { return std::uint32_t(number(4)); }
    std::uint64_t u64() { return number(8); }
    QString text();
    bool bad() const { return m_bad; }
    bool atEnd() const { return m_at == m_frame.size(); }

private:
    bool take(qsizetype n);
    std::uint64_t number(int bytes);   // little-endian
    const QByteArray &m_frame;
    qsizetype m_at = 0;
    bool m_bad = false;
};

// Cuts a byte stream into frames. A length of 0 or above kFrameMax makes the
// stream broken for good: the connection is to end.
class FrameBuffer {
public:
    void append(const QByteArray &bytes) { m_bytes.append(bytes); }
    // The next whole frame (type letter and fields), if one has arrived.
    std::optional<QByteArray> next();
    bool broken() const { return m_broken; }

private:
    QByteArray m_bytes;
    qsizetype m_at = 0;
    bool m_broken = false;
};

} // namespace tev::bridge
