/*
 * Builds Form fields that are bound to get/set callbacks instead of holding values. Each field
 * writes user edits through its setter and emits edited. Each also registers a refresher, and
 * refresh runs them all in order so widgets re-read their getters after the model changes. Most
 * refreshers compare before writing, so a field being typed in isn't reset to its own value.
 * Labelled fields sit in a row marked "fieldRow", which rowOf uses to find a field's whole row.
 */
#include "ui/form.h"

#include "core/theme/app_theme.h"
#include "ui/buttons.h"
#include "ui/drop_down.h"
#include "ui/section_heading.h"
#include "ui/switch_button.h"
#include "ui/typography.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>

namespace zendrel {

namespace {
// Zero shows as empty text; other values go through fmt.
QString numberText(double value) { return value == 0 ? QString() : fmt(value); }

template<typename W>
W *named(W *widget, const QString &label)
{
    // The label doubles as object name and accessible name, so a field can be found by its
    // caption.
    widget->setObjectName(label);
    widget->setAccessibleName(label);
    return widget;
}
} // namespace

Form::Form(QWidget *parent) : QWidget(parent) {}

void Form::refresh()
{
    for (const auto &refresher : m_refreshers)
        refresher();
}

void Form::onRefresh(std::function<void()> refresher) { m_refreshers.push_back(std::move(refresher)); }

QLabel *Form::fieldLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    Typography::apply(label, TextRole::Label);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, AppTheme::light().onSurfaceVariant);
    label->setPalette(pal);
    label->setWordWrap(true);
    return label;
}

QWidget *Form::fieldRow(QBoxLayout *into, const QString &label)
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

QBoxLayout *Form::sideBySide(QBoxLayout *into)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    into->addLayout(row);
    return row;
}

QWidget *Form::rowOf(QWidget *field)
{
    QWidget *parent = field->parentWidget();
    // Gives the labelled row when the field sits in one made by fieldRow, otherwise the field
    // itself, so hiding rowOf(field) also hides its caption.
    return parent && parent->property("fieldRow").toBool() ? parent : field;
}

void Form::showWhen(QWidget *widget, std::function<bool()> when)
{
    // Visibility is set now and again on each refresh. isVisibleTo compares the widget's own
    // state, whether or not the form itself is showing.
    widget->setVisible(when());
    onRefresh([widget, when = std::move(when)] {
        const bool visible = when();
        if (widget->isVisibleTo(widget->parentWidget()) != visible)
            widget->setVisible(visible);
    });
}

QWidget *Form::addText(QBoxLayout *into, const QString &label, std::function<QString()> get,
                       std::function<void(const QString &)> set, int lines)
{
    QWidget *row = fieldRow(into, label);
    if (lines <= 1) {
        auto *edit = named(new QLineEdit(get(), row), label);
        row->layout()->addWidget(edit);
        connect(edit, &QLineEdit::textEdited, this, [this, set](const QString &text) {
            set(text);
            emit edited();
        });
        // No signal blocker is needed, because textEdited isn't emitted by setText; the comparison
        // keeps the cursor in place while typing.
        onRefresh([edit, get] {
            const QString value = get();
            if (edit->text() != value)
                edit->setText(value);
        });
        return edit;
    }
    auto *edit = named(new QPlainTextEdit(get(), row), label);
    edit->setTabChangesFocus(true);
    // The height is the given number of font lines plus 24 px; for example, 3 lines at 18 px give
    // 78 px.
    edit->setFixedHeight(edit->fontMetrics().lineSpacing() * lines + 24);
    edit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    row->layout()->addWidget(edit);
    // textChanged also fires on setPlainText, which is why the refresher below blocks signals, so
    // a refresh never writes back through set.
    connect(edit, &QPlainTextEdit::textChanged, this, [this, edit, set] {
        set(edit->toPlainText());
        emit edited();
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

QLineEdit *Form::addNumber(QBoxLayout *into, const QString &label, std::function<double()> get,
                           std::function<void(double)> set, std::function<double(const QString &)> read,
                           std::function<QString(double)> show)
{
    // Without a show function, numbers are displayed through numberText, with zero as empty.
    if (!show)
        show = numberText;
    QWidget *row = fieldRow(into, label);
    auto *edit = named(new QLineEdit(show(get()), row), label);
    edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    row->layout()->addWidget(edit);
    connect(edit, &QLineEdit::textEdited, this, [this, set, read](const QString &text) {
        set(read(text));
        emit edited();
    });
    // "12," or "0.50" read as what is stored and stay as typed.
    onRefresh([edit, get, read, show] {
        const double value = get();
        if (read(edit->text()) != value)
            edit->setText(show(value));
    });
    return edit;
}

DropDown *Form::addDropDown(QBoxLayout *into, const QString &label, std::function<QString()> get,
                            const QStringList &choices, std::function<void(const QString &)> set)
{
    QWidget *row = fieldRow(into, label);
    auto *combo = named(new DropDown(row), label);
    combo->addItems(choices);
    row->layout()->addWidget(combo);
    auto show = [combo, get] {
        // An unknown value shows the first choice, since findText's -1 is raised to 0; the model
        // value itself is left unchanged.
        const int index = std::max(0, int(combo->findText(get(), Qt::MatchExactly)));
        if (combo->currentIndex() != index) {
            const QSignalBlocker quiet(combo);
            combo->setCurrentIndex(index);
        }
    };
    show();
    connect(combo, &QComboBox::activated, this, [this, combo, set](int index) {
        set(combo->itemText(index));
        emit edited();
    });
    onRefresh(show);
    return combo;
}

SwitchButton *Form::addSwitch(QBoxLayout *into, const QString &label, std::function<bool()> get,
                              std::function<void(bool)> set)
{
    auto *toggle = new SwitchButton(label, this);
    toggle->setObjectName(label);
    toggle->setChecked(get());
    into->addWidget(toggle);
    connect(toggle, &SwitchButton::clicked, this, [this, set](bool on) {
        set(on);
        emit edited();
    });
    onRefresh([toggle, get] {
        // The getter may be called twice, once to compare and once to write.
        if (toggle->isChecked() != get())
            toggle->setChecked(get());
    });
    return toggle;
}

QLabel *Form::addReadOnly(QBoxLayout *into, const QString &label, IconName icon, std::function<QString()> get)
{
    into->addWidget(fieldLabel(label, this));
    auto *line = new QFrame(this);
    line->setProperty("readOnlyField", true);
    line->setAccessibleName(label);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    auto *mark = new QLabel(line);
    // The icon is rendered at the form's device pixel ratio.
    mark->setPixmap(Icons::pixmap(icon, 24, AppTheme::light().primary, devicePixelRatioF()));
    row->addWidget(mark);
    QLabel *value = Typography::label(get(), TextRole::Title, line);
    row->addWidget(value, 1);
    into->addWidget(line);
    // Read-only, picker, stepper and derived refreshers set the text on every refresh without
    // comparing.
    onRefresh([value, get] { value->setText(get()); });
    return value;
}

QPushButton *Form::addPicker(QBoxLayout *into, const QString &label, IconName icon, std::function<QString()> text)
{
    into->addWidget(fieldLabel(label, this));
    // The button only shows text(); what a press does is up to the caller, who connects to the
    // returned button.
    QPushButton *button = Buttons::create(text(), ButtonStyle::Field, icon, this);
    button->setAccessibleName(label);
    into->addWidget(button);
    onRefresh([button, text] { button->setText(text()); });
    return button;
}

QWidget *Form::addStepper(QBoxLayout *into, const QString &label, const QString &name, std::function<QString()> value,
                          std::function<void(int)> step, const QString &lessTip, const QString &moreTip)
{
    auto *row = new QWidget(this);
    row->setObjectName(name + QStringLiteral("Row"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    QLabel *caption = Typography::label(label, TextRole::Subtitle, row);
    caption->setWordWrap(true);
    line->addWidget(caption, 1);
    constexpr int kStepButton = 52;
    QToolButton *less = Buttons::round(IconName::Remove, lessTip, name + QStringLiteral("Minus"), kStepButton, row);
    QLabel *shown = Typography::label(value(), TextRole::Figure, row);
    shown->setObjectName(name + QStringLiteral("Value"));
    shown->setAlignment(Qt::AlignCenter);
    // Room for two digits, so the buttons stay put as the count changes.
    shown->setMinimumWidth(56);
    QToolButton *more = Buttons::round(IconName::Add, moreTip, name + QStringLiteral("Plus"), kStepButton, row);
    line->addWidget(less);
    line->addWidget(shown);
    line->addWidget(more);
    into->addWidget(row);
    // The step callback gets -1 or +1. The shown value changes only on the next refresh, not from
    // the click itself.
    for (auto [button, delta] : {std::pair{less, -1}, std::pair{more, 1}}) {
        connect(button, &QToolButton::clicked, this, [this, step, delta] {
            step(delta);
            emit edited();
        });
    }
    onRefresh([shown, value] { shown->setText(value()); });
    return row;
}

QLabel *Form::addDerived(QBoxLayout *into, std::function<QString()> text)
{
    QLabel *line = Typography::label(text(), TextRole::Strong, this);
    into->addWidget(line);
    onRefresh([line, text] { line->setText(text()); });
    return line;
}

SectionHeading *Form::addHeading(QBoxLayout *into, const QString &number, const QString &title,
                                 std::function<void()> add, const QString &addTip)
{
    auto *heading = new SectionHeading(title, number, this);
    heading->setObjectName(QStringLiteral("heading"));
    // The add button exists only when add is given; addTip goes to the heading's button and
    // becomes its accessible name.
    if (add) {
        QToolButton *button = heading->addButton(addTip);
        button->setObjectName(QStringLiteral("add"));
        button->setAccessibleName(addTip);
        connect(button, &QToolButton::clicked, this, [this, add] {
            add();
            emit edited();
        });
    }
    into->addWidget(heading);
    return heading;
}

} // namespace zendrel
