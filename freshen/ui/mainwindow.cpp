/*
 * Shows one update run in a single window: the start button hands control to Freshen, and
 * Freshen's status and progress signals fill the label, the bar and the byte count. Closing the
 * window only emits closed; what follows is up to whoever connects to it.
 */
#include "freshen/ui/mainwindow.h"

#include "freshen/updater.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace tev::freshen {

MainWindow::MainWindow(Freshen &run, QWidget *parent)
    : QWidget(parent, Qt::Window), m_run(run), m_start(new QPushButton(QStringLiteral("Update Start"), this)),
      m_status(new QLabel(this)), m_bytes(new QLabel(QStringLiteral("Downloaded: 0 Byte"), this)), m_progress(new QProgressBar(this))
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(run.productName() + QStringLiteral(" Internet Update"));
    m_start->setObjectName(QStringLiteral("cmdStart"));
    m_status->setObjectName(QStringLiteral("Status"));
    m_status->setMinimumSize(420, 80);
    m_status->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_status->setWordWrap(true);
    m_bytes->setObjectName(QStringLiteral("Bytes"));
    m_progress->setObjectName(QStringLiteral("ProgressBar"));
    m_progress->setTextVisible(false);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_start);
    layout->addWidget(m_status, 1);
    layout->addWidget(m_progress);
    layout->addWidget(m_bytes);
    connect(m_start, &QPushButton::clicked, this, [this] {
        // The button is disabled before the run starts, so one window starts one run.
        m_start->setEnabled(false);
        m_run.cmdStart_Click();
    });
    connect(&run, &Freshen::status, this, [this](const QString &text) {
        // Carriage returns in the status become line breaks for the label.
        m_status->setText(QString(text).replace(u'\r', u'\n'));
        // repaint draws the new text at once instead of waiting for a later paint event.
        repaint();
    });
    connect(&run, &Freshen::progress, this, [this](qint64 bytes, qint64 announced) {
        // Both values are clamped into int range for QProgressBar; an announced -1 becomes 0.
        m_progress->setMaximum(int(std::clamp<qint64>(announced, 0, INT_MAX)));
        m_progress->setValue(int(std::clamp<qint64>(bytes, 0, INT_MAX)));
        m_bytes->setText(QStringLiteral("Downloaded: %1 Bytes").arg(bytes));
    });
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    event->accept();
    Q_EMIT closed();
}

} // namespace tev::freshen
