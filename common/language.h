#pragma once
// Numbered user-interface texts from the language file that the host names in
// GENERAL/LANGUAGE, read afresh on every call (the operator may switch the
// language while we run). A missing file or key gives the caller's default,
// which names the same number ("No Text 330", "NT 19").
#include <QString>
#include <QStringView>

namespace tev {

class Profile;

QString Language_Text(const Profile &profile, QStringView section, QStringView key, QStringView fallback);

// The language file the last call used.
QString currentLanguageFile();

} // namespace tev
