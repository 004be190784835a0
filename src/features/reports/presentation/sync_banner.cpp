#include "features/reports/presentation/sync_banner.h"

#include "core/theme/app_theme.h"
#include "features/reports/domain/daily_report.h"
#include "ui/icons.h"

#include <QBoxLayout>
#include <QLabel>

namespace zendrel {

SyncBanner::SyncBanner(QWidget *parent) : QFrame(parent)
{
    const AppTheme &t = AppTheme::light();
    setObjectName(QStringLiteral("syncBanner"));
    setStyleSheet(QStringLiteral("#syncBanner { background: %1; border-radius: 14px; }"
                                 "#syncBanner QLabel { color: %2; }")
                      .arg(t.primary.name(), t.onPrimary.name()));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(10);
    auto *icon = new QLabel(this);
    icon->setPixmap(Icons::pixmap(IconName::Sync, 22, t.secondary, devicePixelRatioF()));
    row->addWidget(icon);
    m_state = new QLabel(this);
    m_state->setObjectName(QStringLiteral("syncState"));
    QFont f = m_state->font();
    f.setPixelSize(16);
    f.setWeight(QFont::DemiBold);
    m_state->setFont(f);
    row->addWidget(m_state, 1);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("reportStatus"));
    f.setBold(true);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    m_status->setFont(f);
    m_status->setStyleSheet(QStringLiteral("color: %1;").arg(t.secondary.name()));
    row->addWidget(m_status);
}

void SyncBanner::showReport(const DailyReport &report)
{
    m_state->setText(label(report.syncState));
    m_status->setText(report.isSent() ? QStringLiteral("ENVIADO") : QStringLiteral("BORRADOR"));
}

QString SyncBanner::stateText() const { return m_state->text(); }
QString SyncBanner::statusText() const { return m_status->text(); }

} // namespace zendrel
