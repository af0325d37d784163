#pragma once
// QTC traffic in contest 119: a clicked QTC header or QTC line cut into the
// fields the host's QTC window takes, and the file that counts the QTCs
// exchanged with each station.
#include <QString>
#include <QStringView>

#include <utility>
#include <vector>

namespace tev::digital {

// QTCsErkennenUndUebergeben: piece is the received text from 16 characters
// before the clicked one (the clicked character is the 17th). Returns the
// DATAFROMDIGI keys and values: QTCGROUP for a header ("12/10"), else
// QTCTIME, QTCCALL and QTCNUM (empty when the line has fewer fields).
std::vector<std::pair<QString, QString>> QTCsErkennenUndUebergeben(QStringView piece);

// The host's QTC count file beside the log: LASTSETUP/LOGFILE without a
// final ".log" (any case) and "_qtc.ini"; empty for a name that is not a
// bare file name.
QString qtcCountFile(QStringView logFile);

} // namespace tev::digital
