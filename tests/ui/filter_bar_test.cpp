/*
 * Checks FilterBar, a row of keyed filters made of a search field, a choice list, a chip and a
 * clear button. The tests cover the changed signal it emits with each filter's key, the values it
 * reports, and its layout in a narrow window. SetUp builds the bar inside the root page and
 * settles before attaching a QSignalSpy to changed, so signals from construction are not counted.
 */
#include "support/screen_fixture.h"

#include "ui/drop_down.h"
#include "ui/filter_bar.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

using namespace zendrel;
using namespace zendrel::test;

namespace {

class FilterBarTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        bar = new FilterBar;
        search = bar->addSearch(QStringLiteral("search"), QStringLiteral("Buscar"));
        crew = bar->addChoice(QStringLiteral("crew"), QStringLiteral("Grupo"),
                              {QStringLiteral("Todos"), QStringLiteral("GRUPO-01"), QStringLiteral("GRUPO-02")});
        red = bar->addChip(QStringLiteral("red"), QStringLiteral("Rojo"));
        clearButton = bar->addClear(QStringLiteral("Quitar filtros"));
        auto *body = new QWidget;
        auto *column = new QVBoxLayout(body);
        column->addWidget(bar);
        column->addStretch(1);
        root->setBody(body, false);
        settle();
        changes = std::make_unique<QSignalSpy>(bar, &FilterBar::changed);
    }
    void TearDown() override
    {
        // The spy is dropped before the base tear-down, which destroys the window and the bar the
        // spy watches.
        changes.reset();
        ScreenTest::TearDown();
    }

    // Collects the first argument of each recorded changed signal, which is the key of the filter
    // that changed.
    QStringList changed() const
    {
        QStringList names;
        for (const auto &args : *changes)
            names.append(args.at(0).toString());
        return names;
    }

    FilterBar *bar = nullptr;
    QLineEdit *search = nullptr;
    DropDown *crew = nullptr;
    QToolButton *red = nullptr;
    QPushButton *clearButton = nullptr;
    std::unique_ptr<QSignalSpy> changes;
};

TEST_F(FilterBarTest, EveryUserChangeIsSignalledOnceWithItsFilter)
{
    EXPECT_EQ(bar->value(QStringLiteral("crew")), QStringLiteral("Todos"));
    QTest::keyClicks(search, QStringLiteral("DP"));
    crew->activated(2);
    QTest::mouseClick(red, Qt::LeftButton);
    // Each typed character signals once, so DP gives two search entries.
    EXPECT_EQ(changed(), QStringList({"search", "search", "crew", "red"}));
    EXPECT_EQ(bar->value(QStringLiteral("search")), QStringLiteral("DP"));
    EXPECT_EQ(bar->value(QStringLiteral("crew")), QStringLiteral("GRUPO-02"));
    EXPECT_TRUE(bar->isOn(QStringLiteral("red")));

    changes->clear();
    QTest::mouseClick(clearButton, Qt::LeftButton);
    // Clearing signals once with an empty key rather than once per filter, and puts the choice
    // back on its first entry.
    EXPECT_EQ(changed(), QStringList({""}));
    EXPECT_EQ(search->text(), QString());
    EXPECT_EQ(crew->currentText(), QStringLiteral("Todos"));
    EXPECT_FALSE(red->isChecked());
    EXPECT_EQ(bar->value(QStringLiteral("crew")), QStringLiteral("Todos"));
}

TEST_F(FilterBarTest, AChoiceGoneFromTheListStaysInForce)
{
    // setValue and setChoices are screen-side calls. A value missing from the list stays in force
    // while the drop-down shows the first item, and it is shown again once it returns to the list.
    bar->setValue(QStringLiteral("crew"), QStringLiteral("GRUPO-02"));
    bar->setChoices(QStringLiteral("crew"), {QStringLiteral("Todos"), QStringLiteral("GRUPO-01")});
    EXPECT_EQ(crew->currentText(), QStringLiteral("Todos"));
    EXPECT_EQ(bar->value(QStringLiteral("crew")), QStringLiteral("GRUPO-02"));
    bar->setChoices(QStringLiteral("crew"), {QStringLiteral("Todos"), QStringLiteral("GRUPO-01"), QStringLiteral("GRUPO-02")});
    EXPECT_EQ(crew->currentText(), QStringLiteral("GRUPO-02"));
    EXPECT_EQ(changes->count(), 0) << "set from the screen, not by the user";
}

TEST_F(FilterBarTest, InANarrowWindowTheFiltersWrapAndStayWhole)
{
    // At 420 pixels wide the bar has to wrap. Each control must lie fully inside the window, and
    // the clear button must sit lower than the search field.
    window->resize(420, 640);
    settle();
    for (QWidget *w : std::initializer_list<QWidget *>{search, crew, red, clearButton}) {
        const QRect r(w->mapTo(window.get(), QPoint()), w->size());
        EXPECT_TRUE(window->rect().contains(r)) << w->objectName().toStdString();
    }
    EXPECT_GT(clearButton->mapTo(bar, QPoint()).y(), search->mapTo(bar, QPoint()).y()) << "on a later row";
}

} // namespace
