#pragma once
// TRXFilterControl ("Filter") — Responsibilities: the five receive filters
// of the FT1000, FT1000D, FT1000MP and FT920, chosen by a five-byte command
// over the transceiver port; "Filter 4" is chosen by itself two timer ticks
// after the window opens. Keeps its place in TRX/FilterControl.TOP and .LEFT.
// Collaborations: TrxLink (port state, sending), the station's profile.
#include <QTimer>
#include <QWidget>

#include <array>

class QGroupBox;
class QRadioButton;

namespace tev {

struct Station;
struct StationWindows;

class FilterControl final : public QWidget {
    Q_OBJECT
public:
    explicit FilterControl(StationWindows &ui, QWidget *parent = nullptr);
    void choose(int choice);   // 0..4
    // The 2000 ms timer's work: the frame follows the port; "Filter 4" on the second.
    void tick();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    StationWindows &m_ui;
    Station &m_station;
    QGroupBox *m_frame;
    std::array<QRadioButton *, 5> m_choices{};
    QTimer m_timer;   // 2000 ms
    int m_ticks = 0;
};

} // namespace tev
