/*
 * Tests Form, which binds widgets to getter and setter lambdas over the fixture's Values, and
 * KeyedWidgets, which keeps one widget per key across list updates. A user edit goes through its
 * setter and emits edited once. refresh() reads every getter back into the widgets, re-evaluates
 * showWhen conditions and derived labels, and emits nothing. Tests therefore call refresh() after
 * an edit whose effects reach other fields, such as the switch that clears the quantity.
 */
#include "support/screen_fixture.h"

#include "ui/drop_down.h"
#include "ui/form.h"
#include "ui/keyed_widgets.h"
#include "ui/switch_button.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QToolButton>

using namespace zendrel;
using namespace zendrel::test;

namespace {

// Values a screen keeps outside the form (a measurement line, a user's settings).
struct Values {
    QString name;
    QString note;
    double quantity = 0;
    // The default unit matches the first drop-down choice.
    QString unit = QStringLiteral("m");
    bool validated = false;
    // Starts at 1, and the stepper's setter never lets it fall below 1.
    int count = 1;
};

class FormTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        form = new Form;
        auto *column = new QVBoxLayout(form);
        // The fixture expects a one-line field here and a QPlainTextEdit for Nota, which is given
        // a line count of 3, hence the two casts.
        name = qobject_cast<QLineEdit *>(form->addText(
            column, QStringLiteral("Nombre"), [this] { return v.name; }, [this](const QString &t) { v.name = t; }));
        note = qobject_cast<QPlainTextEdit *>(form->addText(
            column, QStringLiteral("Nota"), [this] { return v.note; }, [this](const QString &t) { v.note = t; }, 3));
        // Quantity and unit share one row inside column.
        QBoxLayout *pair = Form::sideBySide(column);
        quantity = form->addNumber(
            pair, QStringLiteral("Cantidad"), [this] { return v.quantity; }, [this](double q) { v.quantity = q; }, parseDecimal,
            [](double q) { return q == 0 ? QString() : officialNumber(q); });
        unit = form->addDropDown(
            pair, QStringLiteral("Unidad"), [this] { return v.unit; }, {QStringLiteral("m"), QStringLiteral("ud")},
            [this](const QString &u) { v.unit = u; });
        validated = form->addSwitch(
            column, QStringLiteral("Validada"), [this] { return v.validated; }, [this](bool on) {
                v.validated = on;
                if (!on)
                    v.quantity = 0; // what depends on the switch goes with it
            });
        // The quantity row shows only while the switch is on, and it is re-checked on refresh.
        form->showWhen(Form::rowOf(quantity), [this] { return v.validated; });
        form->addStepper(
            column, QStringLiteral("Personas"), QStringLiteral("people"), [this] { return QString::number(v.count); },
            [this](int step) { v.count = std::max(1, v.count + step); }, QStringLiteral("Menos"), QStringLiteral("Más"));
        // A derived label recomputed on refresh: count 1 gives Total: 2.
        total = form->addDerived(column, [this] { return QStringLiteral("Total: %1").arg(v.count * 2); });
        root->setBody(form);
        // The spy starts after all fields are built, so building them emits nothing that is
        // counted.
        edits = std::make_unique<QSignalSpy>(form, &Form::edited);
        settle();
    }

    Values v;
    Form *form = nullptr;
    QLineEdit *name = nullptr;
    QPlainTextEdit *note = nullptr;
    QLineEdit *quantity = nullptr;
    DropDown *unit = nullptr;
    SwitchButton *validated = nullptr;
    QLabel *total = nullptr;
    std::unique_ptr<QSignalSpy> edits;
};

TEST_F(FormTest, FieldsAreNamedAfterTheirLabelsAndShowTheValues)
{
    for (const char *label : {"Nombre", "Nota", "Cantidad", "Unidad", "Validada"}) {
        QWidget *field = form->findChild<QWidget *>(QString::fromUtf8(label));
        ASSERT_NE(field, nullptr) << label;
        EXPECT_EQ(field->accessibleName(), QString::fromUtf8(label));
    }
    EXPECT_EQ(unit->currentText(), QStringLiteral("m"));
    EXPECT_FALSE(Form::rowOf(quantity)->isVisible()) << "shown only while validated";
    EXPECT_EQ(total->text(), QStringLiteral("Total: 2"));
}

TEST_F(FormTest, EveryUserChangeWritesThroughTheSetterAndSignalsOnce)
{
    QTest::keyClicks(name, QStringLiteral("ab"));
    EXPECT_EQ(v.name, QStringLiteral("ab"));
    // One edited signal per typed character.
    EXPECT_EQ(edits->count(), 2);

    QTest::mouseClick(validated, Qt::LeftButton);
    EXPECT_TRUE(v.validated);
    EXPECT_EQ(edits->count(), 3);
    form->refresh();
    settle();
    EXPECT_TRUE(Form::rowOf(quantity)->isVisible());

    // The official format shows two decimals; the text typed stays as typed.
    QTest::keyClicks(quantity, QStringLiteral("2,5"));
    EXPECT_EQ(v.quantity, 2.5);
    form->refresh();
    EXPECT_EQ(quantity->text(), QStringLiteral("2,5"));

    unit->activated(1);
    EXPECT_EQ(v.unit, QStringLiteral("ud"));

    QTest::mouseClick(form->findChild<QToolButton *>(QStringLiteral("peoplePlus")), Qt::LeftButton);
    form->refresh();
    EXPECT_EQ(v.count, 2);
    EXPECT_EQ(form->findChild<QLabel *>(QStringLiteral("peopleValue"))->text(), QStringLiteral("2"));
    EXPECT_EQ(total->text(), QStringLiteral("Total: 4"));
    // The tally is 2 name keys plus 1 switch, then 3 quantity keys, 1 unit choice and 1 stepper
    // press.
    EXPECT_EQ(edits->count(), 3 + 3 + 1 + 1);

    // Switching off clears the quantity; the refresh shows it and hides the row.
    QTest::mouseClick(validated, Qt::LeftButton);
    form->refresh();
    EXPECT_EQ(quantity->text(), QString());
    EXPECT_FALSE(Form::rowOf(quantity)->isVisible());
}

TEST_F(FormTest, ARefreshShowsValuesChangedElsewhereWithoutSignalling)
{
    v.name = QStringLiteral("Ana");
    v.note = QStringLiteral("línea 1\nlínea 2");
    v.quantity = 1.5;
    v.unit = QStringLiteral("km"); // not a choice: the first is shown, the value left alone
    v.validated = true;
    form->refresh();
    EXPECT_EQ(name->text(), QStringLiteral("Ana"));
    EXPECT_EQ(note->toPlainText(), v.note);
    // Refresh formats 1.5 through officialNumber as 1.50, while typed text stays as typed.
    EXPECT_EQ(quantity->text(), QStringLiteral("1.50"));
    EXPECT_EQ(unit->currentText(), QStringLiteral("m"));
    EXPECT_EQ(v.unit, QStringLiteral("km"));
    EXPECT_TRUE(validated->isChecked());
    EXPECT_EQ(edits->count(), 0);
}

TEST_F(FormTest, AHeadingsAddButtonRunsTheAddAndSignals)
{
    // The fixture's column is the form's layout, so the heading goes below the existing fields.
    auto *column = static_cast<QBoxLayout *>(form->layout());
    int added = 0;
    form->addHeading(column, QStringLiteral("02"), QStringLiteral("Líneas"), [&] { ++added; });
    settle();
    // The heading's add button is named add; clicking it runs the callback and counts as one edit.
    QTest::mouseClick(form->findChild<QToolButton *>(QStringLiteral("add")), Qt::LeftButton);
    EXPECT_EQ(added, 1);
    EXPECT_EQ(edits->count(), 1);
}

TEST_F(FormTest, KeyedWidgetsKeepEachWidgetWithItsKey)
{
    auto *holder = new QWidget;
    auto *column = new QVBoxLayout(holder);
    // reconcile lays out one widget per listed key in list order. It reuses the widget a key
    // already has and calls make only for keys that need a new one.
    KeyedWidgets keyed(column);
    int created = 0;
    auto make = [&](const QString &id) {
        ++created;
        auto *w = new QLabel(id);
        w->setObjectName(id);
        return w;
    };
    struct Step {
        QStringList ids;
        int created; // in total so far
    };
    // Holds the widget each key had when first seen, for the reuse check.
    QHash<QString, QPointer<QWidget>> first;
    const Step steps[] = {
        {{"a", "b", "c"}, 3},
        {{"c", "a"}, 3},      // reordered, "b" removed: nothing new
        {{"c", "a", "d"}, 4}, // one more
        {{"d", "d"}, 5},      // a repeated id still gets a widget per copy
    };
    // The created totals trace the reuse. a, b, c makes 3, and c, a reuses both. Adding d makes 4,
    // and d, d reuses one d widget and makes one more, for 5.
    for (const Step &s : steps) {
        const QList<QWidget *> widgets = keyed.reconcile(s.ids, make);
        EXPECT_EQ(created, s.created) << s.ids.join(',').toStdString();
        ASSERT_EQ(widgets.size(), s.ids.size());
        for (qsizetype i = 0; i < widgets.size(); ++i) {
            EXPECT_EQ(column->indexOf(widgets[i]), i) << "in list order";
            if (!first.contains(s.ids[i]))
                first.insert(s.ids[i], widgets[i]);
        }
        // A key that stays keeps the widget it first had.
        EXPECT_EQ(keyed.widgetFor(s.ids[0]), first.value(s.ids[0]).data());
    }
    // Two copies of a repeated key get distinct widgets.
    EXPECT_NE(keyed.reconcile({"d", "d"}, make)[0], keyed.reconcile({"d", "d"}, make)[1]);
    // The widgets were laid out in holder and so became its children, which means deleting the
    // holder deletes them too.
    delete holder;
}

} // namespace
