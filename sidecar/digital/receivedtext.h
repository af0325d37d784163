#pragma once
// The digital terminal's received text, without a window: what AddChar does
// to every piece of text a modem delivers (line ends, the echo of our own
// transmission, the bound on the text and the word mark), the lines saved
// to the ".rx" file, the word under a click, and the own band-map spot of a
// clicked call. The window inserts what this model tells it, in the style
// it names, and writes the saved lines.
#include <QString>
#include <QStringList>
#include <QStringView>

namespace tev::digital {

// Text styles of the received view.
enum class RxStyle { Normal = 1, Worked = 2, Dupe = 3, Multi = 4, SendText = 6, Base = 10 };

class ReceivedText {
public:
    static constexpr qsizetype kLimit = 4000;   // longer: cut to the last kKeep characters
    static constexpr qsizetype kKeep = 1000;
    static constexpr qsizetype kSavedLine = 80; // a saved line holds at most this much, then the next begins

    // What one AddChar does to the view.
    struct Insert {
        QString text;            // to insert at the end (CR LF for a lone CR; empty for a lone LF)
        bool echo = false;       // in the send-text style: the modem's echo of our transmission
        bool cut = false;        // before inserting: the view keeps only text() (styles go)
        QStringList savedLines;  // complete lines for the ".rx" file, in order
    };

    // A lone CR becomes CR LF, a LF is dropped: a CR LF pair, or a modem
    // that ends its lines with LF alone, shows one line break per CR. Every
    // other control character (line noise: a NUL, an escape) is dropped, so
    // none reaches a call or an exchange handed to the host.
    static QString lineEnds(QStringView piece);
    // AddChar(piece): saving is the tevdigi.ini SAVERECEIVEDTEXT switch.
    Insert add(QStringView piece, bool transmitting, bool saving) { return addText(lineEnds(piece), transmitting, saving); }
    // The same for text whose line ends lineEnds already made.
    Insert addText(QString text, bool transmitting, bool saving);
    // The last `length` characters become `with`; returns what was there.
    QString rewriteTail(qsizetype length, const QString &with);
    // The line begun but not yet saved (written when the terminal closes).
    QString takeUnsavedLine();

    const QString &text() const { return m_text; }
    qsizetype wordMark() const { return m_wordMark; }
    void setWordMark(qsizetype mark) { m_wordMark = mark; }
    int echoCount() const { return m_echoCount; }
    void clear(const QString &with = {});   // the RX-Window menu's "Clear"

private:
    QString m_text;
    qsizetype m_wordMark = 1;
    int m_echoCount = 0;
    QString m_line;       // Rx_Line_Buffer
};

// Word_At_Position: the word around position 11 (1-based) of a piece of
// received text that starts 10 characters before the clicked one. CR, LF,
// ".", ",", "-", ")" and "(" end a word; it reaches back at most to
// position 1 and forward at most to position 20.
QString Word_At_Position(QStringView piece);
// The same word ended by blanks only (punctuation stays), for the exchange.
QString wordWithPunctuation(QStringView piece);

// BandMap_Own_Spot: the frequency text of LASTFREQUENCY (kHz, "," and "."
// removed) with its decimal place put back by the band, and the spot line
// for Temp\bandmap_myself.ini.
QString ownSpotFrequency(QStringView lastFrequency, QStringView band);
QString ownSpotLine(const QString &frequency, const QString &call, QStringView actualUtc);

} // namespace tev::digital
