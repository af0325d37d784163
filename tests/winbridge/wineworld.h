#pragma once
// One screen (Xvfb) and one fresh Wine prefix for a whole test program: a
// prefix takes seconds to make. why is empty when both are ready.
#include "tests/harness/harness.h"

#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace testing_support {

struct WineWorld {
    QTemporaryDir dir;
    std::unique_ptr<ProgramRun> screen;
    QString wine;
    QString why;

    static WineWorld &get();
    // A Windows program of ours ("winhost.exe") under Wine.
    std::unique_ptr<ProgramRun> run(const QString &exe, QStringList args) const;

private:
    WineWorld();
};

} // namespace testing_support
