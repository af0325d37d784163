// The PTC-II's bytes against ptcsim, a controller on a pseudo-terminal:
// the terminal's start sequence turns status reporting on, a changeover
// transmits typed text, which comes back from the air, and the controller
// returns to receive when the text has gone; a scripted station's CQ
// arrives as received text.
#include "common/messagebox.h"
#include "sidecar/digital/link/ptcmodem.h"
#include "sidecar/digital/ptc.h"
#include "tests/harness/harness.h"

#include <QElapsedTimer>
#include <QSerialPort>

#include <gtest/gtest.h>

using namespace tev::digital;
using namespace testing_support;

namespace {

struct Controller {
    TempStation folder{false};
    std::unique_ptr<ProgramRun> sim;
    QSerialPort port;
    QString received;
    std::optional<bool> transmitting;
    ptc::Receiver receiver;

    explicit Controller(const QStringList &extra = {})
    {
        sim = std::make_unique<ProgramRun>(QStringLiteral("ptcsim"),
                                           QStringList{QStringLiteral("--link"), folder.file(QStringLiteral("ptc"))} + extra);
        EXPECT_TRUE(sim->waitForOutput(QStringLiteral("pty "), 5000));
        port.setPortName(folder.file(QStringLiteral("ptc")));
        EXPECT_TRUE(port.open(QIODevice::ReadWrite));
    }
    void poll()
    {
        const QByteArray bytes = port.readAll();
        for (const ptc::Event &e : receiver.SCSPTC_DatenEmpfang(bytes).events) {
            received += e.text;
            if (e.transmitting)
                transmitting = e.transmitting;
        }
    }
    bool until(const std::function<bool()> &condition, int ms)
    {
        return waitUntil([&] {
            poll();
            return condition();
        }, ms);
    }
};

TEST(PtcProcess, StartTransmitAndBackToReceive)
{
    Controller c;
    c.port.write(ptc::initialSequence(2125, 170));
    ASSERT_TRUE(c.sim->waitForOutput(QStringLiteral("cmd CLR"), 3000));
    for (const char *cmd : {"cmd DD", "cmd ST 2", "cmd MARK 2125", "cmd SPACE  2295"})
        EXPECT_TRUE(c.sim->output().contains(QLatin1String(cmd))) << cmd;
    ASSERT_TRUE(c.until([&] { return c.transmitting.has_value(); }, 2000));
    EXPECT_EQ(c.transmitting, false);

    // A macro: changeover, the text (with an ESC that must not become a command), back after the text.
    c.port.write(QByteArray(1, ptc::kTransmit) + ptc::airText(u"CQ TEST\x1b" "DD DL7TEV") + ptc::kReceiveAfterText);
    ASSERT_TRUE(c.until([&] { return c.transmitting == true; }, 2000));
    ASSERT_TRUE(c.until([&] { return c.received.contains(u"CQ TESTDD DL7TEV"); }, 8000)) << c.received.toStdString();
    ASSERT_TRUE(c.until([&] { return c.transmitting == false; }, 2000));
    EXPECT_EQ(c.sim->output().count(u"cmd DD"), 1);   // the text's "DD" went on the air, not to the command channel
}

TEST(PtcProcess, AScriptedStationCallsCq)
{
    Controller c({QStringLiteral("--cq"), QStringLiteral("DL1ABC"), QStringLiteral("--every"), QStringLiteral("1")});
    c.port.write(ptc::command(u"ST 2"));
    ASSERT_TRUE(c.until([&] { return c.received.contains(u"PSE K"); }, 8000));
    EXPECT_TRUE(c.received.contains(u"CQ CQ CQ DE DL1ABC DL1ABC DL1ABC PSE K"));
    EXPECT_EQ(c.transmitting, false);
}

// The terminal's PTC driver on ptcsim: the start, a macro that goes out and
// comes back from the air, the transmit state following the controller,
// typed text only while transmitting, the mode switch and the shift.
TEST(PtcModem, OnTheSimulatedController)
{
    TempStation folder(false);
    ProgramRun sim(QStringLiteral("ptcsim"), {QStringLiteral("--link"), folder.file(QStringLiteral("ptc"))});
    ASSERT_TRUE(sim.waitForOutput(QStringLiteral("pty "), 5000));
    const tev::Profile &p = folder.profile();
    p.writeFile(u"ports.ini", u"PORTS", u"COM5", folder.file(QStringLiteral("ptc")));
    p.writeFile(u"tevdigi.ini", u"MODEM", u"PORT", u"COM5");
    p.writeFile(u"tevdigi.ini", u"DIGI", u"MARKFREQ", u"1275");
    tev::PtcModem modem(p);
    QString received;
    std::vector<bool> ptt;
    QObject::connect(&modem, &tev::DigiModem::received, [&](const QString &t, bool) { received += t; });
    QObject::connect(&modem, &tev::DigiModem::pttChanged, [&](bool on) { ptt.push_back(on); });
    ASSERT_TRUE(modem.open());
    ASSERT_TRUE(sim.waitForOutput(QStringLiteral("cmd TR 0"), 3000));
    EXPECT_TRUE(sim.output().contains(u"cmd SPACE  1445"));
    EXPECT_EQ(modem.modeText(), u"RTTY");
    auto polled = [&](const std::function<bool()> &c, int ms) {
        return waitUntil([&] {
            modem.poll();
            return c();
        }, ms);
    };
    modem.sendTyped(u'X');   // receiving: a typed key is not sent
    modem.sendMacro(QStringLiteral("CQ TEST DE DL7TEV\x1b" "CLR K"));
    EXPECT_TRUE(modem.transmitting());
    ASSERT_TRUE(polled([&] { return received.contains(u"DL7TEV"); }, 8000)) << received.toStdString();
    ASSERT_TRUE(polled([&] { return !modem.transmitting(); }, 8000));
    EXPECT_TRUE(received.contains(u"CQ TEST DE DL7TEVCLR K"));   // the ESC never became a command
    EXPECT_FALSE(received.contains(u'X'));
    ASSERT_GE(ptt.size(), 2u);
    EXPECT_TRUE(ptt.front());
    EXPECT_FALSE(ptt.back());

    // Page Up, a typed key goes out at once, Esc back to receive.
    modem.transmitOn();
    modem.sendTyped(u'Q');
    ASSERT_TRUE(polled([&] { return received.endsWith(u'Q'); }, 5000));
    modem.receive();
    EXPECT_FALSE(modem.transmitting());
    // Line noise (random bytes, some of them looking like a transmit status)
    // never switches the terminal to transmit; the received text stays bounded per read.
    sim.send("noise\n");
    bool everTransmitting = false;
    polled([&] {
        everTransmitting = everTransmitting || modem.transmitting();
        return false;
    }, 1500);
    sim.send("noise\n");
    EXPECT_FALSE(everTransmitting);
    EXPECT_TRUE(modem.toggleShift());
    modem.bpsk();
    EXPECT_EQ(modem.modeText(), u"BPSK");
    modem.close();
    ASSERT_TRUE(sim.waitForOutput(QStringLiteral("cmd CHO 25"), 3000));
    EXPECT_TRUE(sim.output().contains(u"cmd TR 3"));
    EXPECT_TRUE(sim.output().contains(u"cmd PSKTerm"));

    // Our own text comes back from the air with accented letters (209: bit 3
    // clear, like a receive status without its RS): the terminal stays in
    // transmit as long as the controller does, and Esc still reaches it.
    ASSERT_TRUE(modem.open());
    modem.transmitOn();
    ASSERT_TRUE(sim.waitForOutput(QStringLiteral("transmit"), 3000));
    for (QChar c : QStringLiteral("SE\u00d1OR \u00c7A"))
        modem.sendTyped(c);
    ASSERT_TRUE(polled([&] { return received.contains(u"SE\u00d1OR \u00c7A"); }, 8000)) << received.toStdString();
    EXPECT_TRUE(modem.transmitting());
    const qsizetype receives = sim.output().count(u"\nreceive");
    modem.receive();
    EXPECT_TRUE(sim.waitForOutput(QStringLiteral("cmd CLR"), 3000));
    EXPECT_TRUE(waitUntil([&] { return sim.output().count(u"\nreceive") > receives; }, 3000)) << sim.output().toStdString();
    // Esc with the terminal already in receive still goes to the controller.
    const qsizetype clears = sim.output().count(u"cmd CLR");
    modem.receive();
    EXPECT_TRUE(waitUntil([&] { return sim.output().count(u"cmd CLR") > clears; }, 3000));

    // The controller falls silent in transmit (powered off, a cable
    // pulled): the transmit state, and the radio's PTT with it, ends within
    // seconds, not when the operator notices.
    modem.transmitOn();
    ASSERT_TRUE(polled([&] { return modem.transmitting(); }, 2000));
    sim.send("silent\n");
    QElapsedTimer silentFor;
    silentFor.start();
    EXPECT_TRUE(polled([&] { return !modem.transmitting(); }, 10000));
    EXPECT_LT(silentFor.elapsed(), 8000);
    EXPECT_FALSE(ptt.back());
    sim.send("talk\n");
    modem.close();

    // A port that cannot be opened: the message, and nothing opened.
    p.writeFile(u"tevdigi.ini", u"MODEM", u"PORT", u"COM9");
    p.writeFile(u"ports.ini", u"PORTS", u"COM9", folder.file(QStringLiteral("nothing-here")));
    tev::clearRecordedBoxes();
    tev::PtcModem absent(p);
    EXPECT_FALSE(absent.open());
    EXPECT_EQ(tev::recordedBoxes().filter(QStringLiteral("can not open COM port  9")).size(), 1);
}

} // namespace
