#pragma once
// Window places in the INI files: keys <NAME>.TOP, .LEFT and, for resizable
// windows, .HEIGHT and .WIDTH, in twips, as the text of a single-precision
// number. 1440 twips per inch at the screen's logical DPI (15 twips per pixel
// at 96 DPI). A stored place that lies off every screen or is larger than the
// screen is corrected when the window opens; the place is saved only when the
// window is neither minimised nor maximised.
#include <QList>
#include <QRect>
#include <QString>

class QWidget;

namespace tev {

class Profile;

struct WindowPlaceKeys {
    QString file;      // relative to the program folder; empty: TEVLOG.INI
    QString section;   // "LASTSETUP", "SETUP1", ...
    QString name;      // "CALLCHECK", "BANDMAP", ...
    bool resizable = true;
    QRect fallbackTwips;   // used for missing keys
};

double twipsPerPixel(const QWidget *window);

// Pure: a place (pixels) moved and shrunk so it is reachable on one of the screens.
QRect correctedPlace(const QRect &wanted, const QList<QRect> &screens);

// Reads the window's keys, corrects the place and applies it.
void restoreWindowPlace(QWidget *window, const Profile &profile, const WindowPlaceKeys &keys);
// Writes the window's keys unless it is minimised or maximised.
void saveWindowPlace(const QWidget *window, const Profile &profile, const WindowPlaceKeys &keys);

// The single-precision text of a number of twips ("1234", "1234.5").
QString twipsText(double twips);

// Switches the window's taskbar button: hides it, sets or clears the flag that
// keeps it off the taskbar, and restores its visibility.
void ShowInTaskbarForm(QWidget *window, bool show);

} // namespace tev
