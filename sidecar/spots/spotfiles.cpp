#include "sidecar/spots/spotfiles.h"

#include "common/keys/so2r.h"
#include "common/profile.h"
#include "common/utilities.h"
#include "sidecar/callsign/frequency.h"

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

namespace {
// A band file takes spots in bursts: its writes are batched.
QString batchedBandFile(const Profile &p, QStringView band)
{
    QString file = bandFile(band);
    p.setBatched(file);
    return file;
}
} // namespace

QStringView SpotLine::field(SpotField f) const
{
    const SpotColumn &c = kSpotColumns[std::size_t(f)];
    return columns(m_line, c.first, c.last).trimmed();
}

double SpotLine::frequency() const { return textNumber(field(SpotField::Frequency)); }

int SpotLine::minuteOfDay() const
{
    return int(textNumber(field(SpotField::Hour))) * 60 + int(textNumber(field(SpotField::Minute)));
}

QString dxCall(QStringView line) { return SpotLine(line).dxCall(); }
QString frequencyText(QStringView line) { return SpotLine(line).frequencyText(); }
double frequency(QStringView line) { return SpotLine(line).frequency(); }
QString comment(QStringView line) { return SpotLine(line).comment(); }
int minuteOfDay(QStringView line) { return SpotLine(line).minuteOfDay(); }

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
    const QString file = batchedBandFile(p, band);
    const SpotLine spot(line);
    const QStringView call = spot.field(SpotField::DxCall), freq = spot.field(SpotField::Frequency);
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
        } else if (SpotLine(value).field(SpotField::DxCall) == call) {
            sameCall = slot;
        } else if (!sameFrequency && SpotLine(value).field(SpotField::Frequency) == freq) {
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

std::vector<LiveSpot> liveSpots(const Profile &p, QStringView band, int now, int timeLimit)
{
    const QString file = batchedBandFile(p, band);
    std::vector<LiveSpot> live;
    for (int slot = 1; slot <= kSlots; ++slot) {
        const QString value = p.readFile(file, band, slotKey(slot), u"").trimmed();
        if (value.isEmpty())
            continue;
        if (expired(now - minuteOfDay(value), timeLimit))
            p.writeFile(file, band, slotKey(slot), u"");
        else
            live.push_back({slot, value});
    }
    return live;
}

bool removeSpot(const Profile &p, QStringView band, QStringView line)
{
    const QString file = batchedBandFile(p, band);
    for (int slot = 1; slot <= kSlots; ++slot) {
        if (p.readFile(file, band, slotKey(slot), u"") == line) {
            p.writeFile(file, band, slotKey(slot), u"");
            return true;
        }
    }
    return false;
}

void handToSecondRadio(const Profile &p, const QString &frequency, const QString &call, bool withSpot)
{
    p.write(keys::so2r::C1, withSpot ? u"SPOTSETZEN" : u"FREQUENZSETZEN");
    p.write(keys::so2r::C2, frequency);
    if (withSpot)
        p.write(keys::so2r::C3, call);
}

} // namespace tev::spots
