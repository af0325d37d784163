#pragma once
// TevdigiSetup — Responsibilities: the terminal's settings in tevdigi.ini
// (modem, sound card or serial port, PTT, the recognisers' switches, the
// keypad keys, the buttons' font and height, the detected-callsign styles)
// and the PTT port the keyer shares. Apply writes them and hands what can
// change at run time to the open terminal and its modem; a new modem takes
// effect at the terminal's next opening.
// Collaborations: tevdigi.ini and TEVLOG.INI through the profile; the open
// Tevdigi; the transceiver setup window; MMTTY's window, hidden meanwhile.
#include <QWidget>

#include <array>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QSlider;
class QTabWidget;

namespace tev {

class SettingsForm;

struct Station;
struct StationWindows;

class TevdigiSetup final : public QWidget {
    Q_OBJECT
public:
    // The detected-callsign styles and the send-text style, in preview order.
    static constexpr std::array<const char *, 5> kStyles{"ColorMulti", "ColorDupe", "ColorWorked", "ColorNormal",
                                                         "ColorSendText"};

    explicit TevdigiSetup(StationWindows &ui, QWidget *parent = nullptr);

    void apply();
    // What a font dialog's OK does: a style preview's seven keys written at
    // once; the button font kept for Apply.
    void setStyle(int style, const QFont &font, const QColor &colour);
    void setButtonFont(const QFont &font);
    // The modem option clicked: the frames that belong to it.
    void showFor(int modem);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QComboBox *list(const char *name, const QStringList &entries, const QString &value, bool editable = false);
    QWidget *buildModemTab();
    QWidget *buildPttTab();
    QWidget *buildOptionsTab();
    QWidget *buildColourTab();
    QHBoxLayout *buildDialogButtons();
    QGroupBox *framed(const char *name, const QString &title, QWidget *w);   // a frame around one widget
    QCheckBox *check(const char *name, const QString &caption, const QString &value);   // checked when "1"
    QButtonGroup *options(const char *name, const QStringList &captions, int value, QGroupBox *into);
    QGroupBox *frame(const char *name, const QString &title);
    void trxPortClicked();
    bool ticked(const char *name) const;   // a switch of the options form as it stands
    void stylePreview(int style);
    void pickStyle(int style);

    StationWindows &m_ui;
    Station &m_station;
    int m_modemAtOpening = 0;
    QString m_pttPortAtOpening;
    QTabWidget *m_tabs;
    QButtonGroup *m_modem, *m_channel, *m_pttLine, *m_buttonHeight;
    QCheckBox *m_plugIn, *m_useTrxPort;
    QComboBox *m_markFreq, *m_shift, *m_deviceId, *m_pttPort;
    SettingsForm *m_serialForm;   // the modem's serial port
    SettingsForm *m_optionsForm;  // the terminal's switches
    SettingsForm *m_keypadForm;   // the number block's keys
    QSlider *m_outputLevel;
    QLineEdit *m_fldigiHost, *m_fldigiPort;
    QPushButton *m_mmttySetup, *m_trxSetup, *m_buttonFont;
    std::array<QLineEdit *, 5> m_previews{};
    std::vector<QWidget *> m_hideable;
};

} // namespace tev
