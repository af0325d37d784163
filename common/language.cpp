#include "common/language.h"

#include "common/folders.h"
#include "common/keys/general.h"
#include "common/profile.h"

namespace tev {
namespace {
QString g_languageFile = QStringLiteral("english3.lan");
}

QString Language_Text(const Profile &profile, QStringView section, QStringView key, QStringView fallback)
{
    g_languageFile = profile.read(keys::general::LANGUAGE);
    // The name comes from a file the operator edits: it must stay inside the
    // language folder.
    if (!isBareFileName(g_languageFile))
        return fallback.toString();
    return Profile::readPath(QString(profile.folders().LanguagePath + g_languageFile), section, key, fallback);
}

QString currentLanguageFile() { return g_languageFile; }

} // namespace tev
