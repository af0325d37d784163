#pragma once
// Runs the event loop (and the profile's passes, as the programs' loops do)
// until done() holds; false when ms passed first.
#include "common/profile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <functional>

inline bool spin(const std::function<bool()> &done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        tev::Profile::endPass();
        tev::Profile::newPass();
    }
    return true;
}
