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

// A row's key: a text or a number key's name, default and file; a key with
// a section of its own keeps it (else the form's section holds it).
struct FormKey {
    FormKey(const TextField &f) : name(f.name), fallback(QString::fromUtf16(f.fallback)), file(f.file) {}
    FormKey(const NumberField &f) : name(f.name), fallback(QString::number(f.fallback)), file(f.file) {}
    FormKey(const TextKey &k) : FormKey(fieldOf(k)) { section = k.section; }
    FormKey(const NumberKey &k) : FormKey(fieldOf(k)) { section = k.section; }
    const char16_t *name;
    QString fallback;
    const char16_t *file;
    const char16_t *section = nullptr;
};

struct FormRow {
    // Tick: a box to tick. Pick: a list to pick from or type in. Choose: a
    // list only; a value the file holds that the list lacks stays as it is.
    // Line: a line of text.
    enum Kind { Tick, Pick, Choose, Line };
    Kind kind;
    QString name;              // the widget's object name
    int caption;               // TEXT number of the language file; 0: label
    FormKey key;
    QStringList items{};       // Pick, Choose: the list
    int min = 0, max = 0;      // Pick: a whole number from min to max; 0, 0: any text
    bool anyNumber = false;    // Tick: ticked for any number but 0 (else for "1" only)
    QString label{};           // a caption of its own (caption 0)
    const char *suffix = nullptr;  // a word after the field ("HEX")
};

// The host's port names: "NONE", then COM1 to COM<last>.
QStringList comPortNames(int last);

// The port rows of a serial line's setup: port, baud rate, parity, data and
// stop bits (keys/port.h, in file; none: TEVLOG.INI), each chosen from its
// list; suffix follows each field's name ("COMPort" + "Modem").
std::vector<FormRow> serialPortRows(const QStringList &ports, const char16_t *file = nullptr, const char *suffix = "");

class SettingsForm final : public QWidget {
public:
    // missingText: a caption whose text the language file lacks ("%1" its number).
    SettingsForm(const Profile &profile, QString section, std::vector<FormRow> rows, QWidget *parent,
                 const QString &missingText = QStringLiteral("No Text %1"));
    void apply() const;
    QWidget *field(const char *name) const;

private:
    QString read(const FormKey &key) const;
    void write(const FormKey &key, const QString &value) const;
    QWidget *pickField(const FormRow &row, const QString &value);
    const Profile &m_profile;
    QString m_section;
    std::vector<FormRow> m_rows;
    std::vector<QWidget *> m_fields;   // one a row
};

} // namespace tev
