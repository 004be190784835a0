/*
 * Builds section 07: a free-text field for other work, a button that adds picked photos or videos
 * to the report's media list, and one row per media path with a remove button. The rows are
 * rebuilt from the host's report on refresh, but only when the list differs from the one last
 * drawn, so editing the text does not recreate them. Adding and removing both edit the report's
 * list in place and then call the host's changed().
 */
#include "features/reports/presentation/other_work_section.h"

#include "common/failures.h"
#include "common/timeout.h"
#include "core/theme/app_theme.h"
#include "features/reports/presentation/report_form_host.h"
#include "features/reports/data/report_media_folder.h"
#include "ui/buttons.h"
#include "ui/card.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

namespace zendrel {

OtherWorkSection::OtherWorkSection(ReportFormHost &host, QWidget *parent) : FormPart(host, parent)
{
    setObjectName(QStringLiteral("section-07"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    addHeading(column, QStringLiteral("07"), QStringLiteral("Otros trabajos y pruebas"));

    auto *card = new Card({}, this);
    QVBoxLayout *inside = card->contentLayout();
    column->addWidget(card);

    addText(
        inside, QStringLiteral("Otros trabajos realizados"), [this] { return this->host().report().other; },
        [this](const QString &text) { this->host().report().other = text; }, 4);

    auto *add = Buttons::create(QStringLiteral("Añadir fotos o vídeos"), ButtonStyle::Outlined, IconName::PhotoLibrary, card);
    add->setObjectName(QStringLiteral("addMedia"));
    inside->addWidget(add, 0, Qt::AlignLeft);
    connect(add, &QPushButton::clicked, this, [this] { startDetached(addMedia(), recordIn(area::reportEditor)); });

    m_mediaLayout = new QVBoxLayout;
    m_mediaLayout->setSpacing(4);
    inside->addLayout(m_mediaLayout);
    // Registered only after m_mediaLayout exists, because showMedia fills that layout.
    onRefresh([this] { showMedia(); });
}

void OtherWorkSection::showMedia()
{
    const QStringList media = host().report().media;
    if (media == m_shownMedia)
        return;
    m_shownMedia = media;
    // Old rows are hidden at once and deleted later, because a remove button's click handler may
    // still be running when its row is rebuilt.
    while (QLayoutItem *item = m_mediaLayout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    const AppTheme &t = AppTheme::light();
    for (qsizetype i = 0; i < media.size(); ++i) {
        auto *row = new QWidget(this);
        row->setObjectName(QStringLiteral("mediaRow"));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(4, 0, 0, 0);
        line->setSpacing(10);
        auto *icon = new QLabel(row);
        icon->setPixmap(Icons::pixmap(IconName::Attachment, 22, t.onSurfaceVariant, devicePixelRatioF()));
        line->addWidget(icon);
        auto *name = new QLabel(ReportMediaFolder::fileNameOf(media[i]), row);
        name->setObjectName(QStringLiteral("mediaName"));
        name->setToolTip(media[i]);
        name->setTextInteractionFlags(Qt::TextSelectableByMouse);
        line->addWidget(name, 1);
        QToolButton *remove = Buttons::icon(IconName::Close, QStringLiteral("Quitar de la lista"),
                                            QStringLiteral("removeMedia"), row);
        // By position: the same file may be listed twice, and only this line goes.
        connect(remove, &QToolButton::clicked, this, [this, i, path = media[i]] {
            // The stored index is checked against the path the row was drawn with, so a stale row
            // removes nothing after the list has shifted; changed() runs either way.
            QStringList &list = host().report().media;
            if (i < list.size() && list[i] == path)
                list.removeAt(i);
            host().changed();
        });
        line->addWidget(remove);
        m_mediaLayout->addWidget(row);
    }
}

QCoro::Task<> OtherWorkSection::addMedia()
{
    QPointer<OtherWorkSection> self(this);
    const QString reportId = host().report().id;
    const QStringList paths = co_await host().pickMedia();
    // Stops if the section was destroyed or another report was opened during the picker, and when
    // nothing was picked.
    if (!self || paths.isEmpty() || host().report().id != reportId)
        co_return;
    host().report().media.append(paths);
    host().changed();
}

} // namespace zendrel
