#pragma once
// Band and mode of a frequency in kHz, by the band plan's tables.
#include <QString>

namespace tev {

// "160" ... "70", or "XXX" outside the bands (both ends included).
QString Band_From_Frequency(double kHz);

// "XXX", or "SSB", "CW", "DIG" for the switches that are on; where ranges
// overlap DIG wins over CW and CW over SSB.
QString Mode_From_Frequency(double kHz, int ssb, int dig, int cw);

} // namespace tev
