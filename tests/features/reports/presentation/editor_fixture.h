#pragma once

#include "common/uuid.h"
#include "core/auth/access_roles.h"
#include "features/reports/data/local_report_store.h"
#include "features/reports/presentation/entry_card.h"
#include "features/reports/presentation/entry_section.h"
#include "features/reports/presentation/full_report_page.h"
#include "features/reports/presentation/report_form.h"
#include "support/screen_fixture.h"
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

namespace zendrel::test {

// A real editor in a real window over a real store in a fresh folder.
class EditorTest : public ScreenTest {
protected:
    // The editor in a window, still loading.
    FullReportPage *create(std::optional<AccessProfile> profile = std::nullopt)
    {
        page = show(new FullReportPage(services, std::move(profile)));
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

    LocalReportStore store;
    FullReportPage *page = nullptr;
};

} // namespace zendrel::test
