/*
 * Saves window places to the profile in twips and restores them onto the current screens.
 * restoreWindowPlace reads the keys, with the fallback rectangle for missing ones, and converts
 * them to pixels at the window's twipsPerPixel. It then fits the result with correctedPlace and
 * applies it. saveWindowPlace reverses this through writeNumber and twipsText.
 */
#include "common/ui/windowplace.h"

#include "common/profile.h"
#include "common/utilities.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace tev {
namespace {

double readNumber(const Profile &profile, const WindowPlaceKeys &keys, const char *suffix, int fallback)
{
    const QString key = keys.name + QLatin1String(suffix);
    const QString value = keys.file.isEmpty() ? profile.read(keys.section, key, u"")
                                              : profile.readFile(keys.file, keys.section, key, u"");
    // An empty or absent key takes the fallback; otherwise the leading number counts, so "1500abc"
    // reads as 1500.
    return value.isEmpty() ? fallback : textNumber(value);
}

void writeNumber(const Profile &profile, const WindowPlaceKeys &keys, const char *suffix, double twips)
{
    const QString key = keys.name + QLatin1String(suffix);
    if (keys.file.isEmpty())
        profile.write(keys.section, key, twipsText(twips));
    else
        profile.writeFile(keys.file, keys.section, key, twipsText(twips));
}

// Pixels of a twips setting, kept far inside int: a place from a broken
// file ("32000000000") must not overflow the rectangle arithmetic.
int pixelsOf(double twips, double tpp, int low)
{
    // Results stay between low times 2^20 and 2^20 pixels. A low of -1 lets positions go negative;
    // a low of 0 keeps sizes at 0 or above. At 15 twips per pixel, 1500 twips give 100; NaN or
    // infinity gives 0.
    constexpr double kFar = 1 << 20;
    const double v = twips / tpp;
    return std::isfinite(v) ? int(std::lround(std::clamp(v, double(low) * kFar, kFar))) : 0;
}

} // namespace

double twipsPerPixel(const QWidget *window)
{
    const double dpi = window ? window->logicalDpiY() : 96.0;
    // 96 DPI gives 15 twips per pixel and 120 DPI gives 12. No window, or a DPI of 0, falls back
    // to 96.
    return 1440.0 / (dpi > 0 ? dpi : 96.0);
}

QString twipsText(double twips)
{
    return QString::number(static_cast<float>(twips), 'g', 7);
}

QRect correctedPlace(const QRect &wanted, const QList<QRect> &screens)
{
    if (screens.isEmpty())
        return wanted;
    // The screen the window mostly lies on, else the first.
    QRect screen = screens.first();
    qint64 best = 0;
    for (const QRect &s : screens) {
        const QRect overlap = s.intersected(wanted);
        const qint64 area = qint64(overlap.width()) * overlap.height();
        // Only a strictly larger overlap wins, so the earliest of equal screens stays; with no
        // overlap at all, the first screen is used.
        if (area > best) {
            best = area;
            screen = s;
        }
    }
    QRect r = wanted;
    // Shrinks first, then moves. For a screen at 0,0 of 1920x1040, a wanted x of 1800 with width
    // 400 has a right edge of 2199. Pulling that edge back to 1919 puts x at 1520.
    r.setWidth(std::min(r.width(), screen.width()));
    r.setHeight(std::min(r.height(), screen.height()));
    if (r.right() > screen.right())
        r.moveRight(screen.right());
    if (r.bottom() > screen.bottom())
        r.moveBottom(screen.bottom());
    // Left and top are fixed last, so the window never starts left of or above the screen.
    if (r.left() < screen.left())
        r.moveLeft(screen.left());
    if (r.top() < screen.top())
        r.moveTop(screen.top());
    return r;
}

void restoreWindowPlace(QWidget *window, const Profile &profile, const WindowPlaceKeys &keys)
{
    const double tpp = twipsPerPixel(window);
    const QRect f = keys.fallbackTwips;
    const double top = readNumber(profile, keys, ".TOP", f.top());
    const double left = readNumber(profile, keys, ".LEFT", f.left());
    // A non-resizable window keeps its current size and only moves.
    QRect wanted(pixelsOf(left, tpp, -1), pixelsOf(top, tpp, -1), window->width(), window->height());
    if (keys.resizable) {
        wanted.setHeight(pixelsOf(readNumber(profile, keys, ".HEIGHT", f.height()), tpp, 0));
        wanted.setWidth(pixelsOf(readNumber(profile, keys, ".WIDTH", f.width()), tpp, 0));
    }
    QList<QRect> screens;
    for (const QScreen *s : QGuiApplication::screens())
        screens.append(s->availableGeometry());
    const QRect place = correctedPlace(wanted, screens);
    window->move(place.topLeft());
    // A size of 0 from missing or negative keys leaves the current size.
    if (keys.resizable && place.width() > 0 && place.height() > 0)
        window->resize(place.size());
}

void saveWindowPlace(const QWidget *window, const Profile &profile, const WindowPlaceKeys &keys)
{
    // The file then keeps the last place that was saved.
    if (window->isMinimized() || window->isMaximized())
        return;
    const double tpp = twipsPerPixel(window);
    const QRect g = window->geometry();
    writeNumber(profile, keys, ".TOP", window->y() * tpp);
    writeNumber(profile, keys, ".LEFT", window->x() * tpp);
    if (keys.resizable) {
        writeNumber(profile, keys, ".HEIGHT", g.height() * tpp);
        writeNumber(profile, keys, ".WIDTH", g.width() * tpp);
    }
}

void ShowInTaskbarForm(QWidget *window, bool show)
{
    if (!window)
        return;
    const bool visible = window->isVisible();
    // setWindowFlag hides a visible window in any case. Hiding first and then restoring the
    // earlier visibility gives the same result either way.
    window->hide();
    // A tool window gets no taskbar button from the window manager.
    window->setWindowFlag(Qt::Tool, !show);
    window->setVisible(visible);
}

void centreOnScreen(QWidget *window)
{
    // WA_Resized is set only after an explicit resize, so an unsized window takes its layout's
    // size. With no screen at all, it stays where it is.
    if (!window->testAttribute(Qt::WA_Resized))
        window->adjustSize();
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
}

} // namespace tev
