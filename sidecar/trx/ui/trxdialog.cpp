/*
 * Builds the lost-link warning: a warning icon beside the fixed message, an OK button that only
 * closes the dialog, and a fixed size.
 */
#include "sidecar/trx/ui/trxdialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace tev {

const QString &TrxDialog::text()
{
    // A function-local static gives every caller the same text: the label here and the headless
    // recording elsewhere.
    static const QString kText = QStringLiteral("Lost Communication with Transceiver !");
    return kText;
}

TrxDialog::TrxDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TRXDialog"));
    setWindowTitle(QStringLiteral("TRX-TevLog"));
    auto *icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    auto *label = new QLabel(text(), this);
    // Plain text, so the message is never read as markup.
    label->setTextFormat(Qt::PlainText);
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    connect(ok, &QPushButton::clicked, this, &QDialog::close);
    auto *row = new QHBoxLayout;
    row->addWidget(icon);
    row->addWidget(label, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    setFixedSize(340, 120);
}

} // namespace tev
