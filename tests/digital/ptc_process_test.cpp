// The PTC-II's bytes against ptcsim, a controller on a pseudo-terminal:
// the terminal's start sequence turns status reporting on, a changeover
// transmits typed text, which comes back from the air, and the controller
// returns to receive when the text has gone; a scripted station's CQ
// arrives as received text.
#include "sidecar/digital/ptc.h"
#include "tests/harness/harness.h"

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
        for (const ptc::Event &e : ptc::SCSPTC_DatenEmpfang(bytes).events) {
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

} // namespace
