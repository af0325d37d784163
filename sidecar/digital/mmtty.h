#pragma once
// MMTTY's remote-control messages: one registered window message ("MMTTY"),
// the command in wParam, its value in lParam. The program is started with the
// receiving window's handle on its command line, announces its own handle,
// and from then on both sides post to each other.
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace tev::digital::mmtty {

inline constexpr const char16_t *kMessageName = u"MMTTY";

// To MMTTY.
enum ToMmtty : quint32 {
    Handle = 0,      // lParam: the receiving window's handle
    ReqHandle = 1,   // start: MMTTY answers with its handle
    Exit = 2,
    Ptt = 3,         // lParam: PttRequest
    Char = 4,        // lParam: the character's ANSI code
    WinPos = 5,      // lParam: top * 65536 + left, screen pixels (plug-in)
    WinSize = 6,     // lParam: height * 65536 + width
    SetHam = 12,     // the HAM tones again (after the RIT was cleared)
    Show = 16,       // lParam: 1 show, 0 hide (plug-in)
};
enum PttRequest : qint64 { ReceiveNow = 0, ReceiveAfterSent = 1, Transmit = 2 };

// From MMTTY.
enum FromMmtty : quint32 {
    AnnounceHandle = 32768,   // lParam: MMTTY's window handle
    RxChar = 32771,           // lParam: the character code
    PttEvent = 32772,         // low 16 bits of lParam: 1 transmitting, 0 receiving
};

// Two 16-bit words in one lParam, each its low 16 bits (a window left of the
// screen's edge gives negative pixels).
constexpr qint64 words(int high, int low) { return (qint64(high & 0xFFFF) << 16) | qint64(low & 0xFFFF); }

// The command line: remote mode, docked (plug-in) or on its own, the
// receiving window's handle in hexadecimal right after "-h".
inline QStringList startArguments(bool plugIn, quint32 receivingHandle)
{
    return {QStringLiteral("-r"), plugIn ? QStringLiteral("-d") : QStringLiteral("-a"), QStringLiteral("-Z"),
            QStringLiteral("-h") + QString::number(receivingHandle, 16).toUpper()};
}

// MSG_TXM_CHAR: NUL, backspace and Esc never reach the received text.
constexpr bool shownCharacter(qint64 code) { return code != 0 && code != 8 && code != 27; }

} // namespace tev::digital::mmtty
