#pragma once
// The terminal's macros: a text with placeholders in angle brackets
// ("<RXCALL> <TXRAP> <TX#>"), filled from the host's current entry data at
// the moment of sending; the side-effect placeholders only say what is to be
// done (save, wipe, S+P or RUN, clear the RIT). Pure: the values come in
// through a lookup, the caller does the side effects.
#include <QString>

#include <functional>
#include <optional>

namespace tev::digital {

// The terminal's own file: its settings, DATAFROMLOG from the host, DATAFROMDIGI to it.
inline const QString kTevdigiIni = QStringLiteral("tevdigi.ini");

struct MacroValues {
    // tevdigi.ini DATAFROMLOG: (key, fallback) -> value, read at the moment of use.
    std::function<QString(const QString &key, const QString &fallback)> fromLog;
    QString ownCall;       // <CALL>
    QString rxCall;        // <RXCALL>: the callsign in the host's entry field
    QString band;          // <BD>: LASTSETUP/LASTBAND
    QString actualUtc;     // LASTSETUP/ACTUAL-UTC
    QString txTime;        // TEMP/TXTIME
    int contestMode = 100; // TEMP/CONTESTMODE
    bool leadingZeros = false;   // SETUP/LEADING_ZEROS "1": <TX#> loses up to two leading zeros
};

struct Expansion {
    QString text;
    // When sending: what the placeholders ask for.
    bool wipe = false, save = false, ritClear = false, sp = false, run = false;
    std::optional<QString> newTxTime;   // TEMP/TXTIME to be written (contests 304 and 308)
};

// Macro_Expand: the built-in names, the time rule, the value placeholders
// and, only when sending, the side-effect placeholders.
Expansion Macro_Expand(const QString &text, const MacroValues &values, bool sending);

} // namespace tev::digital
