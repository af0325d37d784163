/*
 * Builds a 292-blank line and writes each field from its 1-based first column, with the QSO number
 * right-justified and every value cut to its width, so each write replaces exactly as many
 * characters as it puts in.
 */
#pragma once
// A line of the host's fixed-column log, made here field by field.
#include "common/logfile.h"

#include <QString>

#include <initializer_list>
#include <utility>

inline QString logLine(std::initializer_list<std::pair<tev::LogField, const char *>> fields)
{
    QString line(292, u' ');
    for (const auto &[field, value] : fields) {
        const tev::LogColumn &c = tev::kLogColumns[std::size_t(field)];
        QString text = QString::fromUtf8(value);
        if (field == tev::LogField::QsoNumber)
            text = text.rightJustified(c.width);
        line.replace(c.firstColumn - 1, std::min<qsizetype>(text.size(), c.width), text.left(c.width));
    }
    return line;
}
