#pragma once
// What a word of received text is: the callsign shape test, and whether a
// clicked word is taken as a callsign.
#include <QString>
#include <QStringView>

namespace tev::digital {

// Callsign_Shape_Check: w in capitals. Rejects report numbers, words and
// exchange pieces; accepts the shapes of real callsigns (K1ABC, 4X1AB, DL7TEV/P).
bool Callsign_Shape_Check(QStringView w);

// The first test of a clicked word (in capitals): no "599", "TOO" or "-", no
// number at either end, 3 to 13 characters, and a callsign's shape.
bool clickedWordIsCall(QStringView w);

} // namespace tev::digital
