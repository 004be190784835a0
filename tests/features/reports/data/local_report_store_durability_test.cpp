#include "features/reports/data/local_report_store.h"

#include "store_fixtures.h"
#include "support/test_env.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <iostream>
#include <random>

using namespace zendrel;
using zendrel::test::await;

namespace {

TEST(LocalReportStoreDurability, EverySaveReportedCompleteSurvivesAKillAtARandomMoment)
{
    const zendrel::test::ScopedAppRoot root;
    await(LocalReportStore::closeForTesting());

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 random(seed);

    QSet<QString> completed;
    QHash<QString, long> lastDraftEdit; // each run of the writer has a draft of its own

    for (int attempt = 0; attempt < 6; ++attempt) {
        SCOPED_TRACE(testing::Message() << "attempt " << attempt);
        QProcess child;
        child.setProgram(QStringLiteral(ZENDREL_STORE_WRITER));
        child.setArguments({root.path()});
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start();
        ASSERT_TRUE(child.waitForStarted(10000));

        // Let it write for a random while after its first completed save, then pull the plug.
        QByteArray out;
        QDeadlineTimer firstSave(20000);
        while (!out.contains('\n') && !firstSave.hasExpired() && child.state() == QProcess::Running) {
            child.waitForReadyRead(100);
            out += child.readAllStandardOutput();
        }
        ASSERT_TRUE(out.contains('\n')) << "the writer never completed a save";
        QDeadlineTimer writing(std::uniform_int_distribution<int>(0, 600)(random));
        while (!writing.hasExpired()) {
            child.waitForReadyRead(int(std::max<qint64>(1, writing.remainingTime())));
            out += child.readAllStandardOutput();
        }
        ASSERT_EQ(child.state(), QProcess::Running) << "the writer stopped by itself";
        ::kill(pid_t(child.processId()), SIGKILL);
        child.waitForFinished(10000);
        out += child.readAllStandardOutput();

        // Only whole lines were announced; a cut-off last line is a save that had not completed.
        const QList<QByteArray> lines = out.left(out.lastIndexOf('\n')).split('\n');
        QString draftId;
        for (const QByteArray &line : lines) {
            const QList<QByteArray> words = line.split(' ');
            if (words.value(0) == "report") {
                completed.insert(QString::fromLatin1(words.value(1)));
            } else if (words.value(0) == "draft") {
                draftId = QString::fromLatin1(words.value(1));
                lastDraftEdit[draftId] = words.value(2).toLong();
            } else {
                ADD_FAILURE() << "unexpected line " << line.toStdString();
            }
        }
        std::cout << "attempt " << attempt << ": " << lines.size() << " saves completed before the kill\n";

        // Reopen as the next start of the program would.
        await(LocalReportStore::closeForTesting());
        {
            test::RawDatabase db(LocalReportStore::databasePath());
            EXPECT_EQ(db.text("PRAGMA integrity_check"), "ok");
        }
        LocalReportStore store;
        const auto reports = await(store.loadReports()); // fails if any payload is unreadable
        QHash<QString, DailyReport> byId;
        for (const auto &r : reports)
            byId.insert(r.id, r);
        for (const QString &id : completed) {
            ASSERT_TRUE(byId.contains(id)) << "lost report " << id.toStdString();
            EXPECT_EQ(byId.value(id).trenches.size(), 3);
            EXPECT_TRUE(byId.value(id).other.startsWith("parte ")) << id.toStdString();
        }
        for (auto it = lastDraftEdit.cbegin(); it != lastDraftEdit.cend(); ++it) {
            ASSERT_TRUE(byId.contains(it.key())) << "lost draft " << it.key().toStdString();
            // The last completed edit, or a later one whose save was under way.
            EXPECT_GE(byId.value(it.key()).other.section(' ', 1).toLong(), it.value())
                << byId.value(it.key()).other.toStdString();
        }
        if (!draftId.isEmpty()) {
            // Without a completed draft save in this run, the pointer may still name an earlier
            // run's draft or already this run's; with one, it names this run's.
            const auto draft = await(store.loadDraft());
            ASSERT_TRUE(draft.has_value());
            EXPECT_EQ(draft->id, draftId);
        }
        await(LocalReportStore::closeForTesting());
    }
    EXPECT_GT(completed.size(), 0);
}

} // namespace
