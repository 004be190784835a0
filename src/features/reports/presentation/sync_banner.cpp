/*
 * Shows a report's sync state as the band's text and "ENVIADO" or "BORRADOR" as its tag.
 * showReport must be called again after each change, since the banner keeps nothing of the report.
 */
#include "features/reports/presentation/sync_banner.h"

#include "features/reports/domain/daily_report.h"

#include <QLabel>

namespace zendrel {

SyncBanner::SyncBanner(QWidget *parent) : Banner(IconName::Sync, parent)
{
    setObjectName(QStringLiteral("syncBanner"));
    textLabel()->setObjectName(QStringLiteral("syncState"));
    tagLabel()->setObjectName(QStringLiteral("reportStatus"));
}

void SyncBanner::showReport(const DailyReport &report)
{
    setText(label(report.syncState));
    setTag(report.isSent() ? QStringLiteral("ENVIADO") : QStringLiteral("BORRADOR"));
}

} // namespace zendrel
