/*
 * Checks ScriptedShell, a Shell that plays back queued answers. Each call is recorded with its
 * arguments, and a queued failure is thrown as an AppError. hold keeps an answer back until
 * release is called. A call with nothing queued both throws and reports a nonfatal test failure.
 * Tests drive each task to its end with await.
 */
#include "support/scripted_shell.h"

#include "common/errors.h"
#include "support/test_env.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using namespace zendrel;
using namespace zendrel::test;
using Op = ScriptedShell::Operation;

namespace {

// Screen tests rely on this double behaving like the desktop: answers in order, never within the
// call, and a loud failure for a call nobody expected.
TEST(ScriptedShell, AnswersInOrderAfterASuspensionAndRecordsEveryCall)
{
    auto shell = std::make_shared<ScriptedShell>();
    shell->queueImages({QStringLiteral("/fotos/a.JPG"), QStringLiteral("/fotos/b.png")});
    // An empty list is the second pick's answer, which the caller reads as a cancelled pick.
    shell->queueImages({});
    shell->queueShare(QStringLiteral("/descargas/Informe.xlsx"));

    bool done = false;
    auto first = [](Shell *s, bool *flag) -> QCoro::Task<QStringList> {
        auto paths = co_await s->pickImages(nullptr);
        *flag = true;
        co_return paths;
    }(shell.get(), &done);
    // done is set only after co_await resumes, so false here shows the call suspended.
    EXPECT_FALSE(done) << "the answer must not arrive within the call";
    EXPECT_EQ(await(std::move(first)), (QStringList{QStringLiteral("/fotos/a.JPG"), QStringLiteral("/fotos/b.png")}));
    EXPECT_TRUE(await(shell->pickImages(nullptr)).isEmpty()) << "the second answer: cancelled";
    EXPECT_EQ(await(shell->shareFile(nullptr, QStringLiteral("/tmp/x.xlsx"), QStringLiteral("Informe.xlsx"))),
              std::optional<QString>(QStringLiteral("/descargas/Informe.xlsx")));
    shell->copyToClipboard(QStringLiteral("clave"));

    EXPECT_EQ(shell->count(Op::PickImages), 2);
    // Four calls were made: two image picks, the share and the clipboard copy. Index 2 is the
    // share, recorded with its source path and file name.
    ASSERT_EQ(shell->calls().size(), 4u);
    EXPECT_EQ(shell->calls()[2].arguments, (QStringList{QStringLiteral("/tmp/x.xlsx"), QStringLiteral("Informe.xlsx")}));
    EXPECT_EQ(shell->clipboard(), QStringLiteral("clave"));
    // All three queued answers were taken.
    EXPECT_EQ(shell->unusedAnswers(), 0);
}

TEST(ScriptedShell, AQueuedFailureIsRaisedAndAHeldAnswerWaitsForRelease)
{
    auto shell = std::make_shared<ScriptedShell>();
    shell->queueFailure(Op::PrintPdf, QStringLiteral("No hay impresora"));
    EXPECT_THROW(await(shell->printPdf(nullptr, QStringLiteral("/tmp/p.pdf"), QStringLiteral("Informe"))), AppError);

    shell->queuePrint(true);
    shell->hold();
    bool printed = false;
    auto task = [](Shell *s, bool *out) -> QCoro::Task<> {
        *out = co_await s->printPdf(nullptr, QStringLiteral("/tmp/p.pdf"), QStringLiteral("Informe"));
    }(shell.get(), &printed);
    // The predicate is never true, so this only runs the event loop for 50 ms while the held
    // answer waits.
    waitUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_FALSE(printed);
    shell->release();
    await(std::move(task));
    EXPECT_TRUE(printed);
}

TEST(ScriptedShell, ACallWithNoAnswerQueuedFailsTheTest)
{
    auto shell = std::make_shared<ScriptedShell>();
    // EXPECT_NONFATAL_FAILURE requires the block to report exactly one nonfatal failure whose
    // message contains this text. The call must also throw std::logic_error.
    EXPECT_NONFATAL_FAILURE(
        { EXPECT_THROW(await(shell->pickFolder(nullptr)), std::logic_error); },
        "pickFolder was called with no answer queued");
}

} // namespace
