#include "features/reports/presentation/form_part.h"

#include "core/theme/app_theme.h"
#include "features/reports/presentation/labeled_switch.h"
#include "features/reports/presentation/report_form_host.h"
#include "ui/icons.h"
#include "ui/section_heading.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QPainter>
#include <QWheelEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QToolButton>

namespace zendrel {

namespace {

// A drop-down that looks like one (the theme draws no arrow) and lets a wheel turned over it
// scroll the form instead of changing the choice behind the user's back.
class DropDown : public QComboBox {
public:
    using QComboBox::QComboBox;

protected:
    void paintEvent(QPaintEvent *e) override
    {
        QComboBox::paintEvent(e);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF arrow(width() - 34, (height() - 24) / 2.0, 24, 24);
        Icons::paint(p, arrow, IconName::ExpandMore,
                     isEnabled() ? AppTheme::light().onSurfaceVariant : AppTheme::light().disabledContent);
    }
    void wheelEvent(QWheelEvent *e) override
    {
        if (hasFocus())
            QComboBox::wheelEvent(e);
        else
            e->ignore();
    }
};

QString numberText(double value) { return value == 0 ? QString() : fmt(value); }

} // namespace

FormPart::FormPart(ReportFormHost &host, QWidget *parent) : QWidget(parent), m_host(host) {}

void FormPart::refresh()
{
    for (const auto &refresher : m_refreshers)
        refresher();
}

void FormPart::onRefresh(std::function<void()> refresher) { m_refreshers.push_back(std::move(refresher)); }

QLabel *FormPart::fieldLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont f = label->font();
    f.setPixelSize(14);
    f.setWeight(QFont::DemiBold);
    label->setFont(f);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, AppTheme::light().onSurfaceVariant);
    label->setPalette(pal);
    label->setWordWrap(true);
    return label;
}

QWidget *FormPart::fieldRow(QBoxLayout *into, const QString &label)
{
    auto *row = new QWidget(this);
    row->setProperty("fieldRow", true);
    auto *column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(fieldLabel(label, row));
    // Side by side, fields share the width evenly.
    into->addWidget(row, into->direction() == QBoxLayout::LeftToRight ? 1 : 0);
    return row;
}

QWidget *FormPart::_heading(QBoxLayout *into, const QString &number, const QString &title, std::function<void()> add)
{
    auto *heading = new SectionHeading(title, number, this);
    heading->setObjectName(QStringLiteral("heading"));
    if (add) {
        QToolButton *button = heading->addButton(QStringLiteral("Añadir"));
        button->setObjectName(QStringLiteral("add"));
        button->setAccessibleName(QStringLiteral("Añadir"));
        connect(button, &QToolButton::clicked, this, [this, add] {
            add();
            m_host.changed();
        });
    }
    into->addWidget(heading);
    return heading;
}

QBoxLayout *FormPart::sideBySide(QBoxLayout *into)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    into->addLayout(row);
    return row;
}

QWidget *FormPart::rowOf(QWidget *field)
{
    QWidget *parent = field->parentWidget();
    return parent && parent->property("fieldRow").toBool() ? parent : field;
}

void FormPart::showWhen(QWidget *widget, std::function<bool()> when)
{
    widget->setVisible(when());
    onRefresh([widget, when = std::move(when)] {
        const bool visible = when();
        if (widget->isVisibleTo(widget->parentWidget()) != visible)
            widget->setVisible(visible);
    });
}

QWidget *FormPart::_text(QBoxLayout *into, const QString &label, std::function<QString()> get,
                         std::function<void(const QString &)> set, int lines)
{
    QWidget *row = fieldRow(into, label);
    if (lines <= 1) {
        auto *edit = new QLineEdit(get(), row);
        edit->setObjectName(label);
        edit->setAccessibleName(label);
        row->layout()->addWidget(edit);
        connect(edit, &QLineEdit::textEdited, this, [this, set](const QString &text) {
            set(text);
            m_host.changed();
        });
        onRefresh([edit, get] {
            const QString value = get();
            if (edit->text() != value)
                edit->setText(value);
        });
        return edit;
    }
    auto *edit = new QPlainTextEdit(get(), row);
    edit->setObjectName(label);
    edit->setAccessibleName(label);
    edit->setTabChangesFocus(true);
    const int height = edit->fontMetrics().lineSpacing() * lines + 24;
    edit->setFixedHeight(height);
    edit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    row->layout()->addWidget(edit);
    connect(edit, &QPlainTextEdit::textChanged, this, [this, edit, set] {
        set(edit->toPlainText());
        m_host.changed();
    });
    onRefresh([edit, get] {
        const QString value = get();
        if (edit->toPlainText() != value) {
            const QSignalBlocker quiet(edit);
            edit->setPlainText(value);
        }
    });
    return edit;
}

QLineEdit *FormPart::_number(QBoxLayout *into, const QString &label, std::function<double()> get,
                             std::function<void(double)> set, std::function<double(const QString &)> read)
{
    QWidget *row = fieldRow(into, label);
    auto *edit = new QLineEdit(numberText(get()), row);
    edit->setObjectName(label);
    edit->setAccessibleName(label);
    edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    row->layout()->addWidget(edit);
    connect(edit, &QLineEdit::textEdited, this, [this, set, read](const QString &text) {
        set(read(text));
        m_host.changed();
    });
    // Only a value changed elsewhere (a switch that clears it) replaces the text: "12," or
    // "0.50" read as what is stored and stay as typed.
    onRefresh([edit, get, read] {
        const double value = get();
        if (read(edit->text()) != value)
            edit->setText(numberText(value));
    });
    return edit;
}

QComboBox *FormPart::_drop(QBoxLayout *into, const QString &label, std::function<QString()> get,
                           const QStringList &choices, std::function<void(const QString &)> set)
{
    QWidget *row = fieldRow(into, label);
    auto *combo = new DropDown(row);
    combo->setObjectName(label);
    combo->setAccessibleName(label);
    combo->addItems(choices);
    combo->setFocusPolicy(Qt::StrongFocus);
    row->layout()->addWidget(combo);
    auto show = [combo, get] {
        const int index = std::max(0, int(combo->findText(get(), Qt::MatchExactly)));
        if (combo->currentIndex() != index) {
            const QSignalBlocker quiet(combo);
            combo->setCurrentIndex(index);
        }
    };
    show();
    connect(combo, &QComboBox::activated, this, [this, combo, set](int index) {
        set(combo->itemText(index));
        m_host.changed();
    });
    onRefresh(show);
    return combo;
}

LabeledSwitch *FormPart::_switch(QBoxLayout *into, const QString &label, std::function<bool()> get,
                                 std::function<void(bool)> set)
{
    auto *toggle = new LabeledSwitch(label, this);
    toggle->setObjectName(label);
    toggle->setChecked(get());
    into->addWidget(toggle);
    connect(toggle, &LabeledSwitch::clicked, this, [this, set](bool on) {
        set(on);
        m_host.changed();
    });
    onRefresh([toggle, get] {
        if (toggle->isChecked() != get())
            toggle->setChecked(get());
    });
    return toggle;
}

} // namespace zendrel
