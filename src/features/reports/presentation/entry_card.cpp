#include "features/reports/presentation/entry_card.h"

#include "core/theme/app_theme.h"
#include "features/reports/presentation/form_part.h"
#include "features/reports/presentation/round_mark.h"
#include "ui/icons.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>

namespace zendrel {

namespace {
// Amber text on white needs a darker tone than the amber mark to stay readable in daylight.
const QColor kPendingText(0x8A, 0x52, 0x00);
} // namespace

EntryCard::EntryCard(const QString &kind, FormPart *body, bool open, QWidget *parent)
    : QFrame(parent), m_kind(kind), m_body(body), m_open(open)
{
    const AppTheme &t = AppTheme::light();
    setProperty("card", true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 10, 10, 10);
    column->setSpacing(8);

    m_header = new QWidget(this);
    m_header->setCursor(Qt::PointingHandCursor);
    m_header->installEventFilter(this);
    auto *row = new QHBoxLayout(m_header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    m_mark = new RoundMark(36, m_header);
    row->addWidget(m_mark);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    m_title = new QLabel(m_header);
    m_title->setProperty("role", "cardTitle");
    m_status = new QLabel(m_header);
    QFont sf = m_status->font();
    sf.setPixelSize(14);
    sf.setWeight(QFont::DemiBold);
    m_status->setFont(sf);
    texts->addWidget(m_title);
    texts->addWidget(m_status);
    row->addLayout(texts, 1);

    auto *remove = new QToolButton(m_header);
    remove->setObjectName(QStringLiteral("deleteEntry"));
    remove->setProperty("variant", "icon");
    remove->setIcon(Icons::icon(IconName::Delete, t.error));
    remove->setIconSize({24, 24});
    remove->setToolTip(QStringLiteral("Eliminar"));
    remove->setAccessibleName(QStringLiteral("Eliminar"));
    connect(remove, &QToolButton::clicked, this, &EntryCard::deleteRequested);
    row->addWidget(remove);

    m_expand = new QToolButton(m_header);
    m_expand->setObjectName(QStringLiteral("expandEntry"));
    m_expand->setProperty("variant", "icon");
    m_expand->setIconSize({24, 24});
    connect(m_expand, &QToolButton::clicked, this, [this] { setOpen(!m_open); });
    row->addWidget(m_expand);

    column->addWidget(m_header);
    m_body->setParent(this);
    column->addWidget(m_body);
    setOpen(open);
}

void EntryCard::setNumber(int number, bool complete)
{
    const AppTheme &t = AppTheme::light();
    m_number = number;
    m_complete = complete;
    m_mark->setText(QString::number(number));
    m_mark->setColors(complete ? t.success : t.warning, complete ? t.onPrimary : t.onSurface);
    m_title->setText(title());
    m_status->setText(statusText());
    QPalette pal = m_status->palette();
    pal.setColor(QPalette::WindowText, complete ? t.success : kPendingText);
    m_status->setPalette(pal);
}

void EntryCard::setOpen(bool open)
{
    m_open = open;
    m_body->setVisible(open);
    m_expand->setIcon(Icons::icon(open ? IconName::ExpandLess : IconName::ExpandMore, AppTheme::light().onSurface));
    m_expand->setToolTip(open ? QStringLiteral("Plegar") : QStringLiteral("Desplegar"));
}

QString EntryCard::title() const { return m_kind + QLatin1Char(' ') + QString::number(m_number); }

QString EntryCard::statusText() const
{
    return m_complete ? QStringLiteral("✓ Completo") : QStringLiteral("○ Pendiente");
}

QColor EntryCard::markColor() const { return m_mark->fill(); }

bool EntryCard::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == m_header && e->type() == QEvent::MouseButtonRelease) {
        auto *me = static_cast<QMouseEvent *>(e);
        if (me->button() == Qt::LeftButton && m_header->rect().contains(me->position().toPoint())) {
            setOpen(!m_open);
            return true;
        }
    }
    return QFrame::eventFilter(watched, e);
}

} // namespace zendrel
