/*
 * A collapsible card for one list entry. Its header delete button only emits deleteRequested; the
 * owning section removes the entry. setNumber is called on every refresh to update the number, the
 * mark colours, the title and the status line.
 */
#include "features/reports/presentation/entry_card.h"

#include "core/theme/app_theme.h"
#include "features/reports/presentation/form_part.h"
#include "ui/round_mark.h"

#include <QToolButton>

namespace zendrel {

EntryCard::EntryCard(const QString &kind, FormPart *body, bool open, QWidget *parent)
    : CollapsibleCard(body, open, parent), m_kind(kind), m_body(body)
{
    QToolButton *remove = addHeaderAction(IconName::Delete, QStringLiteral("Eliminar"), QStringLiteral("deleteEntry"),
                                          AppTheme::light().error);
    connect(remove, &QToolButton::clicked, this, &EntryCard::deleteRequested);
}

// For example, kind "Tramo" with number 2 and complete gives the title "Tramo 2", a mark showing 2
// in the success colour, and the complete status. An incomplete entry uses the warning colours.
void EntryCard::setNumber(int number, bool complete)
{
    const AppTheme &t = AppTheme::light();
    m_complete = complete;
    mark()->setText(QString::number(number));
    mark()->setColors(complete ? t.success : t.warning, complete ? t.onPrimary : t.onSurface);
    setTitle(m_kind + QLatin1Char(' ') + QString::number(number));
    setStatus(complete ? QStringLiteral("✓ Completo") : QStringLiteral("○ Pendiente"),
              complete ? t.success : t.warningText);
}

QColor EntryCard::markColor() const { return mark()->fill(); }

} // namespace zendrel
