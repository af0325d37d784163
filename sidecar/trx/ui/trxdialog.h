#pragma once
// TRXDialog: "Lost Communication with Transceiver !", shown without waiting
// while the radio does not answer, closed by the link when it answers again.
#include <QDialog>

namespace tev {

class TrxDialog final : public QDialog {
    Q_OBJECT
public:
    explicit TrxDialog(QWidget *parent = nullptr);
    static const QString &text();
};

} // namespace tev
