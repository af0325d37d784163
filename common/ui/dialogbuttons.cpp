/*
 * Builds the OK and Cancel row used by the setup windows. The captions come from the profile's
 * language texts, the buttons get the given object names, OK calls the caller's accept function
 * and Cancel closes the window.
 */
#include "common/ui/dialogbuttons.h"

#include "common/language.h"

#include <QPushButton>
#include <QWidget>

namespace tev {

QHBoxLayout *okCancelRow(QWidget *window, const Profile &profile, const char *okName, const char *cancelName,
                         std::function<void()> accept)
{
    auto *ok = new QPushButton(Language_Text(profile, u"TEXT", u"19", u"NT 19"), window);
    ok->setObjectName(QLatin1String(okName));
    auto *cancel = new QPushButton(Language_Text(profile, u"TEXT", u"20", u"NT 20"), window);
    cancel->setObjectName(QLatin1String(cancelName));
    // The window is the context of both connections, so they end when the window is destroyed. The
    // returned layout has no parent until the caller adds it.
    QObject::connect(ok, &QPushButton::clicked, window, std::move(accept));
    QObject::connect(cancel, &QPushButton::clicked, window, &QWidget::close);
    auto *row = new QHBoxLayout;
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

} // namespace tev
