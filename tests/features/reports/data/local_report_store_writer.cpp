// Child of the durability test: saves reports through the store without end and prints one line
// for every save that has completed, until the test kills it.
//
//   local_report_store_writer <application root>
//
// Lines: "report <id>" after a saveReport, "draft <id> <edit>" after a saveDraft of the one draft.

#include "features/reports/data/local_report_store.h"
#include "platform/folders.h"
#include "store_fixtures.h"

#include <QCoreApplication>

#include <cstdio>
#include <deque>
#include <exception>
#include <utility>

using namespace zendrel;

namespace {

void announce(const QByteArray &line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
}

QCoro::Task<> writeUntilKilled()
{
    LocalReportStore store;
    DailyReport draft = test::storedReport(DateTime::local(2024, 9, 1));
    // A few saves in flight at once, as when the editor does not wait for its draft writes.
    std::deque<std::pair<QCoro::Task<>, QByteArray>> inFlight;
    try {
        for (long seq = 1;; ++seq) {
            if (seq % 3 == 0) {
                draft.other = QStringLiteral("edición %1").arg(seq);
                inFlight.emplace_back(store.saveDraft(draft), QStringLiteral("draft %1 %2\n").arg(draft.id).arg(seq).toUtf8());
            } else {
                DailyReport report = test::storedReport(DateTime::local(2024, 9, 1 + int(seq % 28)));
                report.other = QStringLiteral("parte %1").arg(seq);
                inFlight.emplace_back(store.saveReport(report), QStringLiteral("report %1\n").arg(report.id).toUtf8());
            }
            if (inFlight.size() >= 4) {
                co_await std::move(inFlight.front().first);
                announce(inFlight.front().second);
                inFlight.pop_front();
            }
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "save failed: %s\n", e.what());
        QCoreApplication::exit(1);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <application root>\n", argv[0]);
        return 2;
    }
    AppFolders::setRootForTesting(QString::fromLocal8Bit(argv[1]));
    writeUntilKilled();
    return app.exec();
}
