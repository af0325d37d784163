#pragma once
// SimRadio — a transceiver as its CAT port sees it: it takes command bytes,
// applies set-frequency, set-mode, VFO and RIT commands to its own state and
// answers polls the way a radio of its family does. Pure: no port here.
#include <QByteArray>
#include <QString>

#include <memory>

namespace radiosim {

struct RadioState {
    qint64 hertz[2] = {14025300, 7025300};   // VFO A and B
    int vfo = 0;                              // 0: A in use, 1: B
    QString mode = QStringLiteral("USB");
    int rit = 0;
    qint64 current() const { return hertz[vfo]; }
};

class SimRadio {
public:
    virtual ~SimRadio() = default;
    // Takes what arrived (complete commands are consumed from input) and
    // returns what the radio sends back.
    virtual QByteArray feed(QByteArray &input) = 0;
    // The operator turned the dial: what the radio sends on its own (CI-V
    // transceive), if anything.
    virtual QByteArray dialTurned() { return {}; }
    // A band key: frequency and mode at once (the radio's band stack).
    virtual QByteArray bandKeyPressed() { return dialTurned(); }
    RadioState state;
};

// "kenwood", "ftdx9000", "ft2000", "tentec", "orion", "icom", "ft1000",
// "ft1000mp", "ft990", "ft920", "ft890", "ft817", "ft100"; null for others.
std::unique_ptr<SimRadio> makeSimRadio(const QString &family, quint8 icomAddress = 0x5E);
const char *simFamilies();

} // namespace radiosim
