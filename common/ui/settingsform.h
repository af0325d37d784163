#pragma once
// SettingsForm — a setup window's settings from declarations: each row a
// key of one section, its caption (a text number of the language file), how
// it is set (ticked, or picked from a list or typed) and, for a number, the
// range it must keep (outside it the key's default is written). It shows the
// keys as they are when it is built and writes them all on apply(); the
// window around it adds its buttons.
#include "common/keys/key.h"

#include <QStringList>
#include <QWidget>

#include <vector>

namespace tev {

class Profile;

struct FormRow {
    enum Kind { Tick, Pick };
    Kind kind;
    const char *name;        // the widget's object name
    int caption;             // TEXT number of the language file
    TextField key;
    QStringList items{};     // Pick: the list (a value may be typed too)
    int min = 0, max = 0;    // Pick: a whole number from min to max; 0, 0: any text
    bool anyNumber = false;  // Tick: ticked for any number but 0 (else for "1" only)
};

class SettingsForm final : public QWidget {
public:
    SettingsForm(const Profile &profile, QString section, std::vector<FormRow> rows, QWidget *parent);
    void apply() const;
    QWidget *field(const char *name) const;

private:
    const Profile &m_profile;
    QString m_section;
    std::vector<FormRow> m_rows;
    std::vector<QWidget *> m_fields;   // one a row
};

} // namespace tev
