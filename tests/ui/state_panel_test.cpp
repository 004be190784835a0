/*
 * Checks a panel that wraps one content widget and switches between loading, empty, error and
 * content states. The fixture puts the panel, with a label as its content, into the window body at
 * a narrow width. Each test calls a show method and then settle() before reading visibility.
 * Children are found by object name, and the visible() helper treats a missing child as hidden.
 * One test walks through every state; the others cover the retry signal and replacing the content
 * widget.
 */
#include "support/screen_fixture.h"

#include "ui/progress_spinner.h"
#include "ui/state_panel.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

using namespace zendrel;
using namespace zendrel::test;

namespace {

class StatePanelTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        content = new QLabel(QStringLiteral("lista"));
        panel = new StatePanel(content);
        root->setBody(panel, false);
        // As narrow as a card of three side by side.
        window->resize(360, 640);
        settle();
    }

    // Returns false both when no child has that object name and when it exists but is hidden, so
    // an absent widget counts as not shown instead of crashing.
    bool visible(const char *name) const
    {
        auto *w = panel->findChild<QWidget *>(QString::fromLatin1(name));
        return w && w->isVisible();
    }

    QLabel *content = nullptr;
    StatePanel *panel = nullptr;
};

TEST_F(StatePanelTest, EachStateShowsWhatBelongsToIt)
{
    struct Case {
        const char *name;
        std::function<void()> show;
        StatePanel::State state;
        bool content, spinner, icon, retry;
        const char *heading;
        const char *detail;
    };
    // Loading and content carry no text, and the empty state has only a detail line, so its
    // heading must stay empty and hidden.
    const Case cases[] = {
        {"loading", [&] { panel->showLoading(); }, StatePanel::State::Loading, false, true, false, false, "", ""},
        {"empty", [&] { panel->showEmpty(QStringLiteral("No hay partes en este periodo.")); }, StatePanel::State::Empty,
         false, false, true, false, "", "No hay partes en este periodo."},
        {"error",
         [&] { panel->showError(QStringLiteral("No se pudo leer la copia local"),
                                 QStringLiteral("La copia local no respondió en 8 segundos."));
         },
         StatePanel::State::Error, false, false, true, true, "No se pudo leer la copia local",
         "La copia local no respondió en 8 segundos."},
        {"content", [&] { panel->showContent(); }, StatePanel::State::Content, true, false, false, false, "", ""},
    };
    // The cases run in order on the same panel, so each state is checked after switching from the
    // previous one, and the panel ends on content.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.show();
        settle();
        EXPECT_EQ(panel->state(), c.state);
        EXPECT_EQ(content->isVisible(), c.content);
        EXPECT_EQ(visible("progressSpinner"), c.spinner);
        EXPECT_EQ(visible("stateIcon"), c.icon);
        EXPECT_EQ(visible("retry"), c.retry);
        if (!c.content) {
            EXPECT_EQ(panel->heading(), QString::fromUtf8(c.heading));
            EXPECT_EQ(panel->detail(), QString::fromUtf8(c.detail));
            // The heading label is expected to be shown exactly when the heading text is
            // non-empty, which for these cases is only the error state.
            EXPECT_EQ(visible("stateHeading"), *c.heading != '\0');
            // Every line of the message has room: none is cut off at either end.
            for (const char *name : {"stateHeading", "stateDetail"}) {
                auto *label = panel->findChild<QLabel *>(QString::fromLatin1(name));
                if (label->text().isEmpty())
                    continue;
                // Laying the text out at the label's own width with word wrap, inside a
                // 10000-pixel-tall box, measures the height that all the wrapped lines need; a
                // label shorter than that is clipping some of them.
                const QRect needed = label->fontMetrics().boundingRect(QRect(0, 0, label->width(), 10000),
                                                                       Qt::TextWordWrap | Qt::AlignHCenter, label->text());
                EXPECT_LE(needed.height(), label->height()) << name;
            }
        }
    }
}

TEST_F(StatePanelTest, ReintentarAsksForAnotherLoad)
{
    // The one-argument showError still shows the retry button, which a single click must turn into
    // exactly one retryRequested.
    QSignalSpy retry(panel, &StatePanel::retryRequested);
    panel->showError(QStringLiteral("No se pudo leer la copia local"));
    settle();
    EXPECT_EQ(panel->retryButton()->text(), QStringLiteral("REINTENTAR"));
    QTest::mouseClick(panel->retryButton(), Qt::LeftButton);
    EXPECT_EQ(retry.count(), 1);
}

TEST_F(StatePanelTest, NewContentTakesThePlaceOfTheOld)
{
    // A QPointer becomes null once its widget is deleted, so old.isNull() shows that setContent
    // destroyed the content it replaced.
    QPointer<QLabel> old = content;
    auto *next = new QLabel(QStringLiteral("otra"));
    panel->showLoading();
    panel->setContent(next);
    settle();
    EXPECT_TRUE(old.isNull());
    // Replacing content while loading must not reveal it; it appears only after showContent.
    EXPECT_FALSE(next->isVisible()) << "still loading";
    panel->showContent();
    settle();
    EXPECT_TRUE(next->isVisible());
}

} // namespace
