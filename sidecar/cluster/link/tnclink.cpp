/*
 * Drives a TNC over a serial port. open() reads the PR-TNC port settings, opens the port, puts the
 * TNC into its mode with the start sequence and sends the INI commands; close() sends the DEINI
 * commands and then closes the port. Every outgoing byte passes through send(), which drops bytes
 * while the port is closed. Incoming bytes go through TncAssembler, whose line rule follows the
 * mode, and come out as lineReceived.
 */
#include "sidecar/cluster/link/tnclink.h"

#include "common/keys/prtnc.h"
#include "common/logging.h"
#include "common/profile.h"
#include "common/utilities.h"

namespace tev::cluster {

namespace {
constexpr int kSequenceLength = 30;   // INI-1..30, DEINI-1..30
}

TncLink::TncLink(const Profile &profile)
    : m_profile(profile), m_terminalMode(profile.read(keys::prtnc::MODE) == u"TERMINAL MODE")
{
    // The assembler starts in host mode. The mode read here holds until open() reads it again.
    m_lines.setTerminalMode(m_terminalMode);
    connect(&m_port, &QSerialPort::readyRead, this, [this] {
        for (const QString &line : m_lines.feed(m_port.readAll()))
            Q_EMIT lineReceived(line);
    });
}

TncLink::Opening TncLink::open()
{
    m_line = readPortSettings(m_profile, keys::prtnc::SECTION);
    if (m_line.port == u"NONE")
        return Opening::NoPort;
    if (!platform::openSerialPort(m_port, m_profile, m_line)) {
        qCWarning(lcCluster) << "the TNC port" << m_line.port << "cannot be opened";
        return Opening::Failed;
    }
    m_port.setRequestToSend(true);
    m_port.setDataTerminalReady(false);
    // The mode is read again on each open, so a mode changed in the profile since construction
    // takes effect for both framing and line assembly.
    m_terminalMode = m_profile.read(keys::prtnc::MODE) == u"TERMINAL MODE";
    m_lines.setTerminalMode(m_terminalMode);
    send(m_terminalMode ? kTncTerminalStart : kTncHostStart);
    Q_EMIT opened();
    // status() is emitted for all 30 keys, empty ones included. Only the set ones are sent, each
    // followed by the pause.
    for (int i = 1; i <= kSequenceLength; ++i) {
        const QString command = m_profile.read(keys::prtnc::INI_n, i);
        Q_EMIT status(command);
        if (!command.isEmpty()) {
            send(m_terminalMode ? tncText(command) : tncHostCommand(command));
            Wait_Ms(kTncCommandPauseMs);
        }
    }
    return Opening::Opened;
}

void TncLink::close()
{
    if (!m_port.isOpen())
        return;
    for (int i = 1; i <= kSequenceLength; ++i) {
        const QString command = m_profile.read(keys::prtnc::DEINI_n, i);
        Q_EMIT status(command);
        if (command.isEmpty())
            continue;
        // In terminal mode sendFramed already puts the break sequence and its pause before each
        // command, so only host mode needs the extra pause here.
        sendFramed(command, kTncTerminalBreak);
        if (!m_terminalMode)
            Wait_Ms(kTncCommandPauseMs);
    }
    // What is still buffered (the last command in terminal mode) goes out
    // before the port closes.
    m_port.flush();
    m_port.close();
}

void TncLink::sendCommand(const QString &command)
{
    if (m_port.isOpen())
        sendFramed(command, kTncCommandMode);
}

void TncLink::sendFramed(const QString &command, QByteArrayView intoCommandMode)
{
    if (m_terminalMode) {
        send(intoCommandMode);
        Wait_Ms(kTncCommandPauseMs);
        send(tncText(command));
    } else {
        send(tncHostCommand(command));
    }
}

void TncLink::sendText(const QString &text) { send(tncText(text)); }

void TncLink::send(QByteArrayView bytes)
{
    if (m_port.isOpen())
        m_port.write(bytes.data(), bytes.size());
}

} // namespace tev::cluster
