#pragma once
// The OK and Cancel row of the setup windows: captions from the language
// texts 19 and 20 ("NT 19", "NT 20" without a language file); OK runs the
// window's accept, Cancel closes it.
#include <QHBoxLayout>

#include <functional>

class QWidget;

namespace tev {

class Profile;

QHBoxLayout *okCancelRow(QWidget *window, const Profile &profile, const char *okName, const char *cancelName,
                         std::function<void()> accept);

} // namespace tev
