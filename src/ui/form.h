#pragma once

#include "common/number_format.h"
#include "ui/icons.h"

#include <QWidget>

#include <functional>
#include <vector>

class QBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zendrel {

class DropDown;
class SectionHeading;
class SwitchButton;

// A form over values it does not hold. Each field reads its value through a getter and writes it
// through a setter at each use, so only the text inside a field lives here; after every user
// change it emits edited(). refresh() brings every field in line with the values without touching
// text that already says the same, so a redraw never fights the person typing.
class Form : public QWidget {
    Q_OBJECT
public:
    explicit Form(QWidget *parent = nullptr);

    virtual void refresh();
    // Runs at every refresh, in the order registered.
    void onRefresh(std::function<void()> refresher);

    // Fields are named (objectName, accessible name) after their label.
    // Text field; `lines` > 1 gives a multi-line box. Every change writes the whole text.
    QWidget *addText(QBoxLayout *into, const QString &label, std::function<QString()> get,
                     std::function<void(const QString &)> set, int lines = 1);
    // Number field: shows show(value) (by default fmt, and nothing for 0); every change writes
    // read(text). The text stays as typed: only a value changed elsewhere replaces it.
    QLineEdit *addNumber(QBoxLayout *into, const QString &label, std::function<double()> get,
                         std::function<void(double)> set, std::function<double(const QString &)> read = parseDecimal,
                         std::function<QString(double)> show = {});
    // Drop-down: a value outside the choices shows the first choice and is left alone until the
    // user picks one.
    DropDown *addDropDown(QBoxLayout *into, const QString &label, std::function<QString()> get,
                          const QStringList &choices, std::function<void(const QString &)> set);
    // On/off switch; `set` also clears what depends on the value.
    SwitchButton *addSwitch(QBoxLayout *into, const QString &label, std::function<bool()> get,
                            std::function<void(bool)> set);
    // A value the user cannot change, on a quiet line with an icon.
    QLabel *addReadOnly(QBoxLayout *into, const QString &label, IconName icon, std::function<QString()> get);
    // A line that shows a value and opens a picker when pressed (connect its clicked()).
    QPushButton *addPicker(QBoxLayout *into, const QString &label, IconName icon, std::function<QString()> text);
    // A caption with a value between a minus and a plus button; each press calls step(-1 or +1)
    // and then edited(). Its parts are named name + "Row", "Minus", "Value" and "Plus".
    QWidget *addStepper(QBoxLayout *into, const QString &label, const QString &name, std::function<QString()> value,
                        std::function<void(int)> step, const QString &lessTip, const QString &moreTip);
    // A line worked out from the values (a total), in strong type.
    QLabel *addDerived(QBoxLayout *into, std::function<QString()> text);
    // Section heading: the number in a round mark and the title; with `add`, a round add button
    // (objectName "add") that runs it and then edited().
    SectionHeading *addHeading(QBoxLayout *into, const QString &number, const QString &title,
                               std::function<void()> add = {}, const QString &addTip = QStringLiteral("Añadir"));

    // Shows the widget (a field's row) only while `when` holds.
    void showWhen(QWidget *widget, std::function<bool()> when);
    // The row that holds a field and its label (the field itself for switches).
    static QWidget *rowOf(QWidget *field);
    // A row in which the next fields sit side by side and share the width.
    static QBoxLayout *sideBySide(QBoxLayout *into);
    static QLabel *fieldLabel(const QString &text, QWidget *parent);

signals:
    void edited();

private:
    QWidget *fieldRow(QBoxLayout *into, const QString &label);

    std::vector<std::function<void()>> m_refreshers;
};

} // namespace zendrel
