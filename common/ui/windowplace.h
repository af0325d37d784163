#pragma once
// Window places in the INI files: keys <NAME>.TOP, .LEFT and, for resizable
// windows, .HEIGHT and .WIDTH, in twips, as the text of a single-precision
// number. 1440 twips per inch at the screen's logical DPI (15 twips per pixel
// at 96 DPI). A stored place that lies off every screen or is larger than the
// screen is corrected when the window opens; the place is saved only when the
// window is neither minimised nor maximised.
#include "common/keys/key.h"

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

    WindowPlaceKeys(QString file, QString section, QString name, bool resizable, QRect fallbackTwips)
        : file(std::move(file)), section(std::move(section)), name(std::move(name)), resizable(resizable),
          fallbackTwips(fallbackTwips)
    {
    }
    // A place declared in common/keys; section, when given, is the one chosen at use.
    WindowPlaceKeys(const PlaceKey &key, QString chosenSection, bool resizable, QRect fallbackTwips)
        : file(key.file ? QString::fromUtf16(key.file) : QString()),
          section(key.section ? QString::fromUtf16(key.section) : std::move(chosenSection)),
          name(QString::fromUtf16(key.name)), resizable(resizable), fallbackTwips(fallbackTwips)
    {
    }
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

// A dialog in the middle of the screen it is on, at the size given it or
// else the size its layout wants.
void centreOnScreen(QWidget *window);

} // namespace tev
