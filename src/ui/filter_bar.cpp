/*
 * Builds FilterBar's widgets into a FlowLayout and keeps their values in m_values, keyed by filter
 * name. User input goes through userSet, which stores the value, redraws that filter with show and
 * signals changed. setValue, setChoices and clear store and redraw without per-filter signals.
 * m_firstChoice holds each drop-down's first item and is what clear restores; searches and chips
 * have no entry there, so they clear to empty.
 */
#include "ui/filter_bar.h"

#include "core/theme/app_theme.h"
#include "ui/buttons.h"
#include "ui/drop_down.h"
#include "ui/flow_layout.h"
#include "ui/form.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace zendrel {

namespace {
constexpr int kSearchWidth = 280;
constexpr int kChoiceWidth = 200;
} // namespace

FilterBar::FilterBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("filterBar"));
    m_flow = new FlowLayout(this, 12);
}

QLineEdit *FilterBar::addSearch(const QString &name, const QString &placeholder)
{
    auto *search = new QLineEdit(this);
    search->setObjectName(name);
    search->setPlaceholderText(placeholder);
    search->setAccessibleName(placeholder);
    search->setClearButtonEnabled(true);
    search->addAction(Icons::icon(IconName::Search, AppTheme::light().onSurfaceVariant), QLineEdit::LeadingPosition);
    search->setFixedWidth(kSearchWidth);
    // Typing and the field's clear button; not text set from here.
    connect(search, &QLineEdit::textEdited, this, [this, name](const QString &text) { userSet(name, text); });
    m_flow->addWidget(search);
    m_filters.insert(name, search);
    m_values.insert(name, QString());
    return search;
}

DropDown *FilterBar::addChoice(const QString &name, const QString &label, const QStringList &choices)
{
    auto *box = new QWidget(this);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(Form::fieldLabel(label, box));
    auto *drop = new DropDown(box);
    drop->setObjectName(name);
    drop->setAccessibleName(label);
    drop->setMinimumWidth(kChoiceWidth);
    drop->addItems(choices);
    column->addWidget(drop);
    // activated is emitted only for user choices, not for setCurrentIndex, so show's redraws never
    // come back as user input.
    connect(drop, &QComboBox::activated, this, [this, name, drop](int index) { userSet(name, drop->itemText(index)); });
    m_flow->addWidget(box);
    m_filters.insert(name, drop);
    // For an empty choice list value(0) is empty, so such a drop-down starts and clears to no
    // restriction.
    m_firstChoice.insert(name, choices.value(0));
    m_values.insert(name, choices.value(0));
    return drop;
}

QToolButton *FilterBar::addChip(const QString &name, const QString &text)
{
    auto *chip = new QToolButton(this);
    chip->setObjectName(name);
    chip->setText(text);
    chip->setCheckable(true);
    chip->setProperty("chip", true);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    chip->setIconSize(QSize(18, 18));
    // A chip's value is "1" when on and empty when off. clicked comes from user clicks, not from
    // setChecked in show.
    connect(chip, &QToolButton::clicked, this, [this, name](bool on) { userSet(name, on ? QStringLiteral("1") : QString()); });
    chipRow()->layout()->addWidget(chip);
    m_filters.insert(name, chip);
    m_values.insert(name, QString());
    return chip;
}

QWidget *FilterBar::chipRow()
{
    // Chips sit together on the line of the fields, as tall as a field and centred on it.
    if (!m_chips) {
        m_chips = new QWidget(this);
        auto *row = new QHBoxLayout(m_chips);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        m_chips->setFixedHeight(QLineEdit().sizeHint().height());
        m_flow->addWidget(m_chips);
    }
    return m_chips;
}

QPushButton *FilterBar::addClear(const QString &text)
{
    QPushButton *button = Buttons::create(text, ButtonStyle::Text, IconName::Close, this);
    button->setObjectName(QStringLiteral("clearFilters"));
    connect(button, &QPushButton::clicked, this, &FilterBar::clear);
    m_flow->addWidget(button);
    return button;
}

void FilterBar::setChoices(const QString &name, const QStringList &choices)
{
    auto *drop = qobject_cast<DropDown *>(m_filters.value(name));
    if (!drop)
        return;
    // The drop-down's signals are blocked while it is refilled. The stored value is untouched, and
    // show selects it again, or index 0 if it is gone.
    const QSignalBlocker quiet(drop);
    drop->clear();
    drop->addItems(choices);
    m_firstChoice.insert(name, choices.value(0));
    show(name);
}

void FilterBar::setValue(const QString &name, const QString &value)
{
    // Unknown names are ignored, so a stored filter for a field this bar lacks adds no value.
    if (!m_filters.contains(name))
        return;
    m_values.insert(name, value);
    show(name);
}

void FilterBar::clear()
{
    for (auto it = m_filters.cbegin(); it != m_filters.cend(); ++it) {
        // Each filter goes back to its m_firstChoice entry, which is empty for searches and chips.
        // A single changed with an empty name is then emitted for all of them.
        m_values.insert(it.key(), m_firstChoice.value(it.key()));
        show(it.key());
    }
    emit changed(QString());
}

void FilterBar::userSet(const QString &name, const QString &value)
{
    m_values.insert(name, value);
    show(name);
    emit changed(name);
}

void FilterBar::show(const QString &name)
{
    const QString value = m_values.value(name);
    QWidget *filter = m_filters.value(name);
    if (auto *search = qobject_cast<QLineEdit *>(filter)) {
        // Comparing first avoids setText on an equal value, which would clear the undo history and
        // move the cursor to the end while the user types.
        if (search->text() != value) {
            const QSignalBlocker quiet(search);
            search->setText(value);
        }
    } else if (auto *drop = qobject_cast<DropDown *>(filter)) {
        const QSignalBlocker quiet(drop);
        // findText gives -1 for a value not among the items, which is raised to index 0. m_values
        // still keeps the value.
        drop->setCurrentIndex(std::max(0, drop->findText(value, Qt::MatchExactly)));
    } else if (auto *chip = qobject_cast<QToolButton *>(filter)) {
        // The checked state and the check icon both follow the stored value, so they stay matched
        // after clicks, setValue and clear.
        chip->setChecked(!value.isEmpty());
        chip->setIcon(chip->isChecked() ? Icons::icon(IconName::Check, AppTheme::light().onSecondaryContainer) : QIcon());
    }
}

} // namespace zendrel
