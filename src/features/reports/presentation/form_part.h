#pragma once

#include "common/number_format.h"

#include <QWidget>

#include <functional>

class QBoxLayout;
class QComboBox;
class QLabel;
class QLineEdit;

namespace zendrel {

class LabeledSwitch;
class ReportFormHost;

// A piece of the report form. Its fields read the report through getters and write it through
// setters at each use, so nothing but the text inside a field is held here; refresh() brings
// every field in line with the report without touching text that already says the same, so a
// redraw never fights the person typing.
class FormPart : public QWidget {
    Q_OBJECT
public:
    explicit FormPart(ReportFormHost &host, QWidget *parent = nullptr);

    ReportFormHost &host() const { return m_host; }

    virtual void refresh();
    // Runs at every refresh, in the order registered.
    void onRefresh(std::function<void()> refresher);

    // Text field; `lines` > 1 gives a multi-line box. Every change writes the whole text.
    QWidget *_text(QBoxLayout *into, const QString &label, std::function<QString()> get,
                   std::function<void(const QString &)> set, int lines = 1);
    // Decimal field: shows fmt(value), or nothing for 0; every change writes read(text), where
    // text that is empty or not a number reads as 0. The text stays as typed.
    QLineEdit *_number(QBoxLayout *into, const QString &label, std::function<double()> get,
                       std::function<void(double)> set, std::function<double(const QString &)> read = parseDecimal);
    // Drop-down: a stored value outside the choices shows the first choice and is left alone
    // until the user picks one.
    QComboBox *_drop(QBoxLayout *into, const QString &label, std::function<QString()> get, const QStringList &choices,
                     std::function<void(const QString &)> set);
    // On/off switch; `set` also clears what depends on the value.
    LabeledSwitch *_switch(QBoxLayout *into, const QString &label, std::function<bool()> get, std::function<void(bool)> set);

    // Section heading: the two-digit number in a round mark, the title and, for sections that
    // hold entries, an add button (objectName "add") that runs `add` and then changed().
    QWidget *_heading(QBoxLayout *into, const QString &number, const QString &title, std::function<void()> add = {});

    // Shows the widget (a field's row) only while `when` holds.
    void showWhen(QWidget *widget, std::function<bool()> when);
    // The row that holds a field and its label (the field itself for switches).
    static QWidget *rowOf(QWidget *field);

    // A row in which the next fields sit side by side (two short drop-downs, for instance).
    static QBoxLayout *sideBySide(QBoxLayout *into);

    static QLabel *fieldLabel(const QString &text, QWidget *parent);

private:
    QWidget *fieldRow(QBoxLayout *into, const QString &label);

    ReportFormHost &m_host;
    std::vector<std::function<void()>> m_refreshers;
};

} // namespace zendrel
