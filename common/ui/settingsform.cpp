/*
 * Builds a settings form from FormRow declarations and stores it back. The constructor reads each
 * row's key and builds a tick box, list or line, keeping the widget in m_fields at the row's
 * index. apply() walks m_rows and m_fields together and writes each widget's state as text. read()
 * and write() route a key to its own file or the main one, and to its own section or the form's.
 */
#include "common/ui/settingsform.h"

#include "common/keys/port.h"
#include "common/language.h"
#include "common/profile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace tev {

QStringList comPortNames(int last)
{
    // A last of 0 or below gives only "NONE"; a last of 3 gives NONE, COM1, COM2 and COM3.
    QStringList ports{QStringLiteral("NONE")};
    for (int i = 1; i <= last; ++i)
        ports << QStringLiteral("COM%1").arg(i);
    return ports;
}

std::vector<FormRow> serialPortRows(const QStringList &ports, const char16_t *file, const char *suffix)
{
    namespace k = keys::port;
    const QStringList bauds{"110", "300", "1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200"};
    std::vector<FormRow> rows{
        {.kind = FormRow::Choose, .name = "COMPort", .caption = 0, .key = k::PORT, .items = ports, .label = "Port:"},
        {.kind = FormRow::Choose, .name = "BaudRate", .caption = 0, .key = k::BAUD, .items = bauds, .label = "Baud Rate:"},
        {.kind = FormRow::Choose, .name = "Parity", .caption = 0, .key = k::PARITY, .items = {"N", "E", "O", "M", "S"}, .label = "Parity:"},
        {.kind = FormRow::Choose, .name = "DataBits", .caption = 0, .key = k::DATENBITS, .items = {"6", "7", "8"}, .label = "Data Bits:"},
        {.kind = FormRow::Choose, .name = "StopBits", .caption = 0, .key = k::STOPBITS, .items = {"0", "1", "2"}, .label = "Stop Bits:"},
    };
    // Every row gets the same file, replacing whatever file the port key declares; a null file
    // sends the key to the profile's main file. The suffix turns "COMPort" into "COMPortModem", so
    // field() can tell two port groups apart.
    for (FormRow &row : rows) {
        row.name += QLatin1String(suffix);
        row.key.file = file;
    }
    return rows;
}

QString SettingsForm::read(const FormKey &key) const
{
    const QString section = key.section ? QString::fromUtf16(key.section) : m_section;
    return key.file ? m_profile.readFile(key.file, section, key.name, key.fallback) : m_profile.read(section, key.name, key.fallback);
}

void SettingsForm::write(const FormKey &key, const QString &value) const
{
    const QString section = key.section ? QString::fromUtf16(key.section) : m_section;
    if (key.file)
        m_profile.writeFile(key.file, section, key.name, value);
    else
        m_profile.write(section, key.name, value);
}

// A list (to pick from or type in, or to choose from only) or a line of text, showing value.
QWidget *SettingsForm::pickField(const FormRow &row, const QString &value)
{
    if (row.kind == FormRow::Line)
        return new QLineEdit(value, this);
    auto *box = new QComboBox(this);
    box->addItems(row.items);
    box->setEditable(row.kind == FormRow::Pick);
    // Pick is editable, so any text shows as it is. Choose selects the matching item. A value the
    // list lacks is appended and selected, so apply() writes it back unchanged. An empty value
    // leaves the first item selected.
    if (row.kind == FormRow::Pick) {
        box->setCurrentText(value);
    } else if (const int i = box->findText(value); i >= 0) {
        box->setCurrentIndex(i);
    } else if (!value.isEmpty()) {
        box->addItem(value);
        box->setCurrentIndex(box->count() - 1);
    }
    return box;
}

SettingsForm::SettingsForm(const Profile &profile, QString section, std::vector<FormRow> rows, QWidget *parent,
                           const QString &missingText)
    : QWidget(parent), m_profile(profile), m_section(std::move(section)), m_rows(std::move(rows))
{
    // Caption 0 uses the row's own label. Otherwise the caption is the language file's TEXT entry;
    // when that is missing, missingText is used with the number, so caption 12 gives "No Text 12".
    auto text = [&](const FormRow &row) {
        if (row.caption == 0)
            return row.label;
        return Language_Text(profile, u"TEXT", QString::number(row.caption), missingText.arg(row.caption));
    };
    auto *picks = new QFormLayout;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(picks);
    // Tick boxes go into the outer layout after the form layout, so they all appear below every
    // labelled field, whatever the row order.
    for (const FormRow &row : m_rows) {
        const QString value = read(row.key);
        if (row.kind == FormRow::Tick) {
            auto *box = new QCheckBox(text(row), this);
            // With anyNumber, "2" ticks the box; without it, only "1" does.
            box->setChecked(row.anyNumber ? value.toInt() != 0 : value == u"1");
            layout->addWidget(box);
            m_fields.push_back(box);
        } else {
            QWidget *field = pickField(row, value);
            auto *label = new QLabel(text(row), this);
            label->setObjectName(row.name + QStringLiteral("Text"));
            if (row.suffix) {
                auto *withSuffix = new QHBoxLayout;
                withSuffix->addWidget(field);
                withSuffix->addWidget(new QLabel(QLatin1String(row.suffix), this));
                picks->addRow(label, withSuffix);
            } else {
                picks->addRow(label, field);
            }
            m_fields.push_back(field);
        }
        // Both branches push exactly one widget per row, so m_fields.back() is this row's widget.
        // m_fields stays index-aligned with m_rows, which apply() and field() rely on.
        m_fields.back()->setObjectName(row.name);
    }
}

void SettingsForm::apply() const
{
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const FormRow &row = m_rows[i];
        QString value;
        if (row.kind == FormRow::Tick) {
            // A tick always writes "1" or "0", so a stored "2" under anyNumber becomes "1".
            value = static_cast<QCheckBox *>(m_fields[i])->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
        } else if (row.kind == FormRow::Line) {
            value = static_cast<QLineEdit *>(m_fields[i])->text();
        } else {
            value = static_cast<QComboBox *>(m_fields[i])->currentText();
            // Any list row with max above 0 is range-checked, Choose as well as Pick. With 1 to
            // 10, " 7 " is written as "7", while "12" or "abc" writes the key's default instead.
            if (row.max > 0) {
                bool number = false;
                const int n = value.trimmed().toInt(&number);
                value = number && n >= row.min && n <= row.max ? QString::number(n) : row.key.fallback;
            }
        }
        write(row.key, value);
    }
}

QWidget *SettingsForm::field(const char *name) const
{
    // Looks rows up by their final name, suffix included; returns nullptr when no row has it.
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].name == QLatin1String(name))
            return m_fields[i];
    return nullptr;
}

} // namespace tev
