#include "sidecar/spots/spotfiles.h"

#include "sidecar/callsign/frequency.h"
#include "common/profile.h"
#include "common/utilities.h"

#include <QRandomGenerator>

#include <array>

namespace tev::spots {

QStringView columns(QStringView line, int first, int last)
{
    const qsizetype start = first - 1;
    if (start >= line.size() || start < 0)
        return {};
    return line.sliced(start, std::min<qsizetype>(last - first + 1, line.size() - start));
}

namespace {

QString slotKey(int slot) { return QString::number(slot); }

} // namespace

QString bandFile(QStringView band) { return QStringLiteral("Temp\\bandmap") + band.toString() + QStringLiteral(".ini"); }

QString dxCall(QStringView line) { return columns(line, 27, 38).trimmed().toString(); }
QString frequencyText(QStringView line) { return columns(line, 16, 25).trimmed().toString(); }
double frequency(QStringView line) { return textNumber(columns(line, 16, 25)); }
QString comment(QStringView line) { return columns(line, 40, 70).trimmed().toString(); }

int minuteOfDay(QStringView line)
{
    return int(textNumber(columns(line, 71, 72))) * 60 + int(textNumber(columns(line, 73, 74)));
}

QString spotLine(QStringView spotter, double kHz, QStringView call, QStringView text, int hour, int minute)
{
    QString line = QStringLiteral("DX de ") + spotter.left(8).toString() + u':';
    line = line.leftJustified(15, u' ');
    line += QString::number(kHz, 'f', 1).rightJustified(24 - 15, u' ');
    line = line.leftJustified(26, u' ');
    line += call.left(12).toString().leftJustified(12, u' ');
    line += u' ';
    line += text.left(31).toString().leftJustified(31, u' ');
    line += QStringLiteral("%1%2Z").arg(hour, 2, 10, QLatin1Char('0')).arg(minute, 2, 10, QLatin1Char('0'));
    return line;
}

bool expired(int age, int limit)
{
    // A spot stamped a few minutes ahead of our clock (the cluster's clock
    // runs fast) is fresh, not one from nearly a day ago.
    constexpr int kClockSkew = 10;
    if (age < 0 && age >= -kClockSkew)
        return false;
    return age > limit || (age < 0 && age > limit - 1440);
}

int storeSpot(const Profile &p, QStringView band, const QString &line, const std::function<int(int)> &random)
{
    const QString file = bandFile(band);
    const QStringView call = columns(line, 27, 38).trimmed(), freq = columns(line, 16, 25).trimmed();
    int sameCall = 0, sameFrequency = 0, free = 0;
    // Up to 350 reads per spot: compared in place, nothing copied.
    static const std::array<QString, kSlots + 1> kKeys = [] {
        std::array<QString, kSlots + 1> keys;
        for (int slot = 1; slot <= kSlots; ++slot)
            keys[std::size_t(slot)] = QString::number(slot);
        return keys;
    }();
    for (int slot = 1; slot <= kSlots && !sameCall; ++slot) {
        const QString raw = p.readFile(file, band, kKeys[std::size_t(slot)], u"");
        const QStringView value = QStringView(raw).trimmed();
        if (value.isEmpty()) {
            if (!free)
                free = slot;
        } else if (columns(value, 27, 38).trimmed() == call) {
            sameCall = slot;
        } else if (!sameFrequency && columns(value, 16, 25).trimmed() == freq) {
            sameFrequency = slot;
        }
    }
    int slot = sameCall ? sameCall : sameFrequency ? sameFrequency : free;
    if (!slot)
        slot = random ? random(kSlots) : 1 + int(QRandomGenerator::global()->bounded(kSlots));
    p.writeFile(file, band, slotKey(slot), line);
    return slot;
}

void SelbstEingegebeneSpotsEinfuegen(const Profile &p)
{
    for (int key = 1; key <= kOwnSpotKeys; ++key) {
        const QString value = p.readFile(kOwnSpotFile, u"SPOT", slotKey(key), u"");
        if (value.isEmpty())
            continue;
        p.writeFile(kOwnSpotFile, u"SPOT", slotKey(key), u"");
        const QString band = Band_From_Frequency(frequency(value));
        if (band != u"XXX")
            storeSpot(p, band, value);
    }
}

} // namespace tev::spots
