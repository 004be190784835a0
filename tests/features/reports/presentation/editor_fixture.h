#pragma once

#include "common/uuid.h"
#include "core/auth/access_roles.h"
#include "features/reports/data/local_report_store.h"
#include "features/reports/presentation/entry_card.h"
#include "features/reports/presentation/entry_section.h"
#include "features/reports/presentation/full_report_page.h"
#include "features/reports/presentation/report_form.h"
#include "support/test_env.h"
#include "ui/dialog_host.h"
#include "ui/navigator.h"

#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <optional>

QT_BEGIN_NAMESPACE
// Readable failures.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace zendrel::test {

// A real editor in a real window over a real store in a fresh folder.
class EditorTest : public ::testing::Test {
protected:
    void SetUp() override { freshStore(); }

    // A new, empty folder and store, as on another machine.
    void freshStore()
    {
        closeWindow();
        // The next store operation opens the database of the new folder.
        await(LocalReportStore::closeForTesting());
        root.reset();
        root = std::make_unique<ScopedAppRoot>();
    }

    void TearDown() override
    {
        closeWindow();
        await(LocalReportStore::closeForTesting());
        root.reset();
    }

    void closeWindow()
    {
        if (!navigator)
            return;
        // Pages and layers first: the navigator follows their destruction while it is whole.
        for (Page *p : navigator->pages())
            delete p;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QWidget *layer : navigator->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            delete layer;
        navigator.reset();
        page = nullptr;
    }

    // The editor in a window, still loading.
    FullReportPage *create(std::optional<AccessProfile> profile = std::nullopt)
    {
        closeWindow();
        navigator = std::make_unique<Navigator>();
        navigator->resize(1100, 900);
        page = new FullReportPage(std::move(profile));
        navigator->setRoot(page);
        navigator->show();
        return page;
    }

    // The editor, once editable.
    FullReportPage *open(std::optional<AccessProfile> profile = std::nullopt)
    {
        create(std::move(profile));
        EXPECT_TRUE(waitUntil([this] { return !page->loading(); }));
        return page;
    }

    static AccessProfile profileOf(AppRole role, std::optional<QString> crew = QStringLiteral("GRUPO-07"))
    {
        return AccessProfile(QStringLiteral("user-1"), QStringLiteral("ana"), role, QStringLiteral("crew-1"), std::move(crew));
    }

    static DailyReport stored(const QString &project, DateTime workDate)
    {
        return DailyReport(newUuid(), project, QStringLiteral("DP-1"), workDate);
    }

    void save(DailyReport report) { await(store.saveReport(report)); }
    void saveDraft(DailyReport report) { await(store.saveDraft(report)); }
    std::optional<DailyReport> storedDraft() { return await(store.loadDraft()); }
    QList<DailyReport> storedReports() { return await(store.loadReports()); }

    EntrySection *section(const QString &number) const { return page->form()->entrySection(number); }

    // Clicks as a user would: on a button that is laid out on screen.
    static void click(QAbstractButton *button)
    {
        ASSERT_NE(button, nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
        ASSERT_TRUE(button->isVisible()) << button->objectName().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Adds an entry with the section's add button, as the user would, and returns its card.
    EntryCard *addEntry(const QString &number)
    {
        EntrySection *s = section(number);
        click(s->findChild<QToolButton *>(QStringLiteral("add")));
        return s->cards().isEmpty() ? nullptr : s->cards().last();
    }

    template<typename W = QLineEdit>
    static W *field(QWidget *in, const QString &label)
    {
        return in->findChild<W *>(label);
    }

    // Types text into a field as keystrokes (each one edits the report).
    static void type(QLineEdit *edit, const QString &text)
    {
        edit->setFocus();
        QTest::keyClicks(edit, text);
    }

    static void clear(QLineEdit *edit)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
    }

    KitDialog *waitForDialog()
    {
        waitUntil([] { return DialogHost::current() != nullptr; });
        return DialogHost::current();
    }

    std::unique_ptr<ScopedAppRoot> root;
    LocalReportStore store;
    std::unique_ptr<Navigator> navigator;
    FullReportPage *page = nullptr;
};

} // namespace zendrel::test
