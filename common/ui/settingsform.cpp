#include "common/ui/settingsform.h"

#include "common/language.h"
#include "common/profile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tev {

SettingsForm::SettingsForm(const Profile &profile, QString section, std::vector<FormRow> rows, QWidget *parent)
    : QWidget(parent), m_profile(profile), m_section(std::move(section)), m_rows(std::move(rows))
{
    auto text = [&](int n) { return Language_Text(profile, u"TEXT", QString::number(n), QStringLiteral("No Text %1").arg(n)); };
    auto *picks = new QFormLayout;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(picks);
    for (const FormRow &row : m_rows) {
        const QString value = profile.read(m_section, row.key);
        if (row.kind == FormRow::Tick) {
            auto *box = new QCheckBox(text(row.caption), this);
            box->setChecked(row.anyNumber ? value.toInt() != 0 : value == u"1");
            layout->addWidget(box);
            m_fields.push_back(box);
        } else {
            auto *box = new QComboBox(this);
            box->addItems(row.items);
            box->setEditable(true);
            box->setCurrentText(value);
            auto *label = new QLabel(text(row.caption), this);
            label->setObjectName(QLatin1String(row.name) + QStringLiteral("Text"));
            picks->addRow(label, box);
            m_fields.push_back(box);
        }
        m_fields.back()->setObjectName(QLatin1String(row.name));
    }
}

void SettingsForm::apply() const
{
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const FormRow &row = m_rows[i];
        QString value;
        if (row.kind == FormRow::Tick) {
            value = static_cast<QCheckBox *>(m_fields[i])->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
        } else {
            value = static_cast<QComboBox *>(m_fields[i])->currentText();
            if (row.max > 0) {
                bool number = false;
                const int n = value.trimmed().toInt(&number);
                value = number && n >= row.min && n <= row.max ? QString::number(n) : QString::fromUtf16(row.key.fallback);
            }
        }
        m_profile.write(m_section, row.key, value);
    }
}

QWidget *SettingsForm::field(const char *name) const
{
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (qstrcmp(m_rows[i].name, name) == 0)
            return m_fields[i];
    return nullptr;
}

} // namespace tev
