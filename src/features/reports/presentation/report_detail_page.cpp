/*
 * Builds a read-only page for one daily report as a single column of cards, each made by section
 * and filled with label and value rows by line. The constructor draws everything once, in a fixed
 * order: the report data, the optional correction and delete buttons, the no-work card, one card
 * per entry, local media, a card for backend files, incidents and a summary of totals. That
 * backend card is filled later by _cloudMedia, which queries the report's rows, signs each object
 * and then swaps its spinner for file rows or a note. runCorrect and runRemove wrap the caller's
 * actions, record failures, and close the page only after a confirmed deletion.
 */
#include "features/reports/presentation/report_detail_page.h"

#include "common/failures.h"
#include "common/number_format.h"
#include "core/theme/app_theme.h"
#include "platform/supabase/postgrest_query.h"
#include "platform/supabase/storage_bucket.h"
#include "platform/supabase/supabase_auth.h"
#include "platform/supabase/supabase_client.h"
#include "ui/buttons.h"
#include "ui/card.h"
#include "ui/icons.h"
#include "ui/image_view.h"
#include "ui/label_value_row.h"
#include "ui/navigator.h"
#include "ui/progress_spinner.h"
#include "ui/typography.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace zendrel {

namespace {

// Every label gets this width in line(), so values start at the same horizontal position in every
// card.
constexpr int kLabelColumn = 145;

// line() passes every value through this, so an empty field reads as a dash instead of an empty
// row.
QString orDash(const QString &value) { return value.isEmpty() ? QStringLiteral("—") : value; }
QString meters(double value) { return fmt(value) + QStringLiteral(" m"); }
QString yesNo(bool value) { return value ? QStringLiteral("Sí") : QStringLiteral("No"); }

// Takes whichever separator comes last, so both slash styles work: "C:\fotos/a.jpg" cuts at the
// slash and gives "a.jpg".
QString fileName(const QString &path)
{
    // With no separator both searches return -1, so cut is -1 and mid(0) returns the whole path.
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(cut + 1);
}

// A thumbnail (an image view of a fixed size) or an icon, then a name and a line under it.
QWidget *fileLine(QWidget *leading, const QString &name, const QString &note)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(12);
    layout->addWidget(leading);
    // The name and its note stay together, centred beside the picture.
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addStretch(1);
    texts->addWidget(Typography::label(name, TextRole::Subtitle));
    texts->addWidget(Typography::label(note, TextRole::Caption, nullptr, AppTheme::light().onSurfaceVariant));
    texts->addStretch(1);
    layout->addLayout(texts, 1);
    return row;
}

// A square of the given size with the icon drawn at two thirds of it: 58 gives 38 pixels and 64
// gives 42, by integer division.
QLabel *iconLabel(IconName icon, int size)
{
    auto *label = new QLabel;
    label->setObjectName(QStringLiteral("fileIcon"));
    label->setFixedSize(size, size);
    label->setAlignment(Qt::AlignCenter);
    label->setPixmap(Icons::pixmap(icon, size * 2 / 3, AppTheme::light().onSurfaceVariant));
    // Stores which icon is shown as a property on the label, since a pixmap alone does not reveal
    // it.
    label->setProperty("icon", int(icon));
    return label;
}

} // namespace

// Judges by extension alone, case-insensitively and only at the very end: "IMG.JPG" matches, while
// "a.jpg.tmp" does not.
bool ReportDetailPage::isLocalImage(const QString &path)
{
    static const QRegularExpression image(QStringLiteral("\\.(jpg|jpeg|png|webp|heic)$"),
                                          QRegularExpression::CaseInsensitiveOption);
    return image.match(path).hasMatch();
}

// Either an "image/" MIME type or an image extension is enough; "heic" is not in this list, so a
// HEIC file counts as an image only when its MIME type says so.
bool ReportDetailPage::isCloudImage(const QString &mimeType, const QString &originalName)
{
    static const QRegularExpression image(QStringLiteral("\\.(jpg|jpeg|png|webp)$"),
                                          QRegularExpression::CaseInsensitiveOption);
    return mimeType.startsWith(QLatin1String("image/")) || image.match(originalName).hasMatch();
}

ReportDetailPage::ReportDetailPage(AppServices &services, DailyReport report, DailyProductivity day, Actions actions,
                                   QWidget *parent)
    : Page(parent), m_services(services), m_report(std::move(report)), m_day(std::move(day)),
      m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("reportDetail"));
    setTitle(m_report.reference());
    auto *body = new QWidget;
    m_column = new QVBoxLayout(body);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(12);
    const DailyReport &r = m_report;

    Card *data = section(QStringLiteral("Datos del parte"));
    line(data, QStringLiteral("Proyecto"), r.project);
    line(data, QStringLiteral("DP"), r.dp);
    line(data, QStringLiteral("Grupo"), r.crewCode);
    // Shows only the local date, the ISO text before its "T".
    line(data, QStringLiteral("Fecha de trabajo"), r.workDate.toLocal().toIso8601().section(u'T', 0, 0));
    line(data, QStringLiteral("Trabajadores"), QString::number(r.workers));
    line(data, QStringLiteral("Estado"), r.isSent() ? QStringLiteral("Enviado") : QStringLiteral("Borrador"));
    line(data, QStringLiteral("Semáforo del día"), m_day.light());
    line(data, QStringLiteral("Media diaria"),
         QStringLiteral("%1 m en %2 partes de trabajo").arg(fmt(m_day.averageMeters())).arg(m_day.normalReportCount()));
    // sentAt is optional; a draft that was never sent gets no "Enviado" row.
    if (r.sentAt) {
        const DateTime sent = r.sentAt->toLocal();
        line(data, QStringLiteral("Enviado"),
             sent.date().toString(QStringLiteral("yyyy-MM-dd")) + u' ' + sent.time().toString(QStringLiteral("HH:mm:ss.zzz")));
    }
    // Shown only while the correction status is exactly "requested".
    if (r.correctionStatus == QLatin1String("requested"))
        line(data, QStringLiteral("Corrección solicitada"), r.correctionReason);

    // Each button appears only when the caller supplied that callback; the default Actions is
    // empty, so no buttons are shown.
    if (m_actions.correct) {
        QPushButton *button = Buttons::create(QStringLiteral("Devolver al trabajador para corregir"), ButtonStyle::Filled,
                                              IconName::Undo);
        button->setObjectName(QStringLiteral("correct"));
        // The task is started with the page as its context and an empty continuation, so the click
        // returns at once and the work runs on its own.
        connect(button, &QPushButton::clicked, this, [this] { QCoro::connect(runCorrect(), this, [] {}); });
        m_column->addWidget(button);
    }
    if (m_actions.remove) {
        QPushButton *button = Buttons::create(QStringLiteral("Borrar este parte"), ButtonStyle::Danger, IconName::Delete);
        button->setObjectName(QStringLiteral("delete"));
        connect(button, &QPushButton::clicked, this, [this] { QCoro::connect(runRemove(), this, [] {}); });
        m_column->addWidget(button);
    }

    // The entry cards below are still drawn for any entries the report holds, whatever its day
    // type.
    if (!r.isNormalDay()) {
        Card *noWork = section(QStringLiteral("Día sin trabajo"));
        line(noWork, QStringLiteral("Motivo"), label(r.dayType));
        line(noWork, QStringLiteral("Observaciones"), r.noWorkNote);
    }
    // Shared by trenches and crossings; cards are numbered from 1, so the first trench card is
    // titled "Tramo 1".
    const auto digs = [this](const QList<Dig> &list, const QString &name) {
        for (qsizetype i = 0; i < list.size(); ++i) {
            const Dig &d = list[i];
            Card *c = section(QStringLiteral("%1 %2").arg(name).arg(i + 1));
            line(c, QStringLiteral("Ubicación"), d.location);
            line(c, QStringLiteral("Superficie"), d.surface);
            line(c, QStringLiteral("Metros"), meters(d.meters));
            // Breaking shows its metres only when flagged; otherwise the row reads "No".
            line(c, QStringLiteral("Picado"), d.breaking ? meters(d.breakingMeters) : QStringLiteral("No"));
            if (d.restored)
                line(c, QStringLiteral("Reposición"), meters(d.restoredMeters) + QStringLiteral(" · ") + d.restoredSurface);
        }
    };
    digs(r.trenches, QStringLiteral("Tramo"));
    digs(r.crossings, QStringLiteral("Cruce"));
    for (qsizetype i = 0; i < r.connections.size(); ++i) {
        const ConnectionWork &w = r.connections[i];
        Card *c = section(QStringLiteral("Acometida %1").arg(i + 1));
        line(c, QStringLiteral("Cliente"), w.client);
        line(c, QStringLiteral("Dirección"), w.address);
        line(c, QStringLiteral("Realizada"), yesNo(w.performed));
        // The reason row appears only for a connection that was not performed.
        if (!w.performed)
            line(c, QStringLiteral("Bola existente"), w.noConnectionReason);
        if (!w.noConnectionNote.isEmpty())
            line(c, QStringLiteral("Observación"), w.noConnectionNote);
        for (qsizetype s = 0; s < w.segments.size(); ++s) {
            const ConnectionSegment &seg = w.segments[s];
            line(c, QStringLiteral("Subtramo %1").arg(s + 1),
                 seg.zone + QStringLiteral(" · ") + seg.surface + QStringLiteral(" · ") + meters(seg.meters));
        }
        line(c, QStringLiteral("Total"), meters(w.total()));
    }
    for (qsizetype i = 0; i < r.asphaltRestorations.size(); ++i) {
        const AsphaltRestoration &a = r.asphaltRestorations[i];
        Card *c = section(QStringLiteral("Asfalto reposición %1").arg(i + 1));
        line(c, QStringLiteral("Ubicación"), a.location);
        line(c, QStringLiteral("Superficie"), a.surface);
        line(c, QStringLiteral("Metros realizados"), meters(a.meters));
        line(c, QStringLiteral("Sobreancho"), yesNo(a.overwidth));
        if (a.overwidth)
            line(c, QStringLiteral("Metros de sobreancho"), meters(a.overwidthMeters));
    }
    for (qsizetype i = 0; i < r.hourly.size(); ++i) {
        const HourlyWork &h = r.hourly[i];
        Card *c = section(QStringLiteral("Trabajo por horas %1").arg(i + 1));
        line(c, QStringLiteral("Personas"), QString::number(h.people));
        line(c, QStringLiteral("Horas"), fmt(h.hours) + QStringLiteral(" h"));
        // Computed here, not stored: 3 people for 2.5 hours shows 7.5 h.
        line(c, QStringLiteral("Horas-persona"), fmt(double(h.people) * h.hours) + QStringLiteral(" h"));
        line(c, QStringLiteral("Descripción"), h.description);
    }
    if (!r.other.isEmpty())
        line(section(QStringLiteral("Otros trabajos")), QStringLiteral("Descripción"), r.other);
    if (!r.media.isEmpty()) {
        Card *c = section(QStringLiteral("Fotografías y vídeos"));
        for (const QString &path : r.media)
            mediaLine(c, path);
    }
    // The card is added now, in its place in the column, so the files that arrive later land
    // between local media and incidents.
    if (m_services.hasBackend()) {
        Card *c = section(QStringLiteral("Archivos guardados en la nube"));
        c->setObjectName(QStringLiteral("cloudMedia"));
        // Fetched once per opening: the page is drawn once from its values.
        QCoro::connect(_cloudMedia(c), this, [] {});
    }
    for (qsizetype i = 0; i < r.incidents.size(); ++i) {
        const Incident &inc = r.incidents[i];
        Card *c = section(QStringLiteral("Incidencia %1").arg(i + 1));
        line(c, QStringLiteral("Servicio"), inc.service);
        line(c, QStringLiteral("Ubicación"), inc.location);
        line(c, QStringLiteral("Descripción"), inc.description);
        for (const QString &path : inc.files)
            mediaLine(c, path);
    }
    // All totals come from the report's own methods; this page only formats them.
    Card *summary = section(QStringLiteral("Resumen"));
    line(summary, QStringLiteral("Zanjas"), meters(r.trenchMeters()));
    line(summary, QStringLiteral("Cruces"), meters(r.crossingMeters()));
    line(summary, QStringLiteral("Acometidas"), meters(r.connectionMeters()));
    line(summary, QStringLiteral("Picado"), meters(r.breakingMeters()));
    line(summary, QStringLiteral("Reposición"), meters(r.restoredMeters()));
    line(summary, QStringLiteral("Asfalto reposición"), meters(r.asphaltRestorationMeters()));
    line(summary, QStringLiteral("Sobreancho asfalto"), meters(r.asphaltOverwidthMeters()));
    line(summary, QStringLiteral("Producción semáforo"), meters(r.productiveMeters()));
    // The trailing stretch keeps the cards packed at the top when they do not fill the page.
    m_column->addStretch(1);
    setBody(body);
}

Card *ReportDetailPage::section(const QString &title)
{
    auto *card = new Card(title);
    Typography::apply(card->titleLabel(), TextRole::TitleLarge);
    card->addDivider();
    m_column->addWidget(card);
    return card;
}

// Each row is named after its label, so a row can be found by that label text.
void ReportDetailPage::line(Card *card, const QString &label, const QString &value)
{
    auto *row = new LabelValueRow(label, orDash(value));
    row->setObjectName(label);
    row->labelWidget()->setFixedWidth(kLabelColumn);
    Typography::apply(row->labelWidget(), TextRole::Strong);
    // The label carries the weight; the value reads as plain text after it.
    Typography::apply(row->valueWidget(), TextRole::Body);
    row->valueWidget()->setWordWrap(true);
    row->valueWidget()->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    card->addWidget(row);
}

// An image that exists gets a thumbnail read from disk; a missing image gets the image icon; any
// other file gets the video icon. The note depends only on whether the file exists here.
void ReportDetailPage::mediaLine(Card *card, const QString &path)
{
    const bool exists = QFileInfo::exists(path);
    const bool image = isLocalImage(path);
    QWidget *leading = nullptr;
    if (image && exists) {
        ImageView *thumb = ImageView::thumbnail(58);
        thumb->setObjectName(QStringLiteral("thumbnail"));
        thumb->setFile(path);
        leading = thumb;
    } else {
        leading = iconLabel(image ? IconName::Image : IconName::Video, 58);
    }
    QWidget *row = fileLine(leading, fileName(path),
                            exists ? QStringLiteral("Archivo disponible en este dispositivo")
                                   : QStringLiteral("Archivo guardado en la nube"));
    row->setObjectName(QStringLiteral("localFile"));
    card->addWidget(row);
}

QCoro::Task<> ReportDetailPage::_cloudMedia(Card *card)
{
    PageGuard guard(this);
    std::shared_ptr<SupabaseClient> client = m_services.backend;
    // Without a client or a session, the card keeps just its title and divider.
    if (!client || !client->auth().isSignedIn())
        co_return; // no session: an empty list, no request
    auto *spinner = new ProgressSpinner;
    card->addWidget(spinner);
    QList<CloudFile> files;
    bool failed = false;
    try {
        PostgrestQuery query = client->from(QStringLiteral("media_files"));
        query.select(QStringLiteral("object_path,original_name,mime_type"))
            .eq(QStringLiteral("report_id"), m_report.id)
            .order(QStringLiteral("created_at"), true, true);
        const nlohmann::ordered_json rows = co_await query.execute();
        // A missing or non-string field yields an empty QString rather than throwing.
        const auto text = [](const nlohmann::ordered_json &row, const char *key) {
            return row.contains(key) && row[key].is_string() ? QString::fromStdString(row[key].get<std::string>())
                                                             : QString();
        };
        // One after another, as the bucket signs each object on its own.
        for (const auto &row : rows) {
            CloudFile file;
            const QString original = text(row, "original_name");
            // A row with no original name is shown as "Archivo".
            file.name = original.isEmpty() ? QStringLiteral("Archivo") : original;
            file.image = isCloudImage(text(row, "mime_type"), original);
            const StorageBucket bucket = client->storage(QStringLiteral("report-media"));
            // 3600 is passed to the bucket as the expiry for the signed address.
            file.signedUrl = co_await bucket.createSignedUrl(text(row, "object_path"), 3600);
            files.append(file);
        }
    } catch (...) {
        recordFailure(area::reportSync, std::current_exception(), {{"report_id", m_report.id.toStdString()}},
                      QStringLiteral("warning"));
        failed = true;
    }
    // The page may have closed during the awaits; when the guard is no longer valid, nothing on it
    // is touched.
    if (!guard)
        co_return;
    // The spinner is removed only here, after the guard check, so it is never deleted from a page
    // that is already gone.
    delete spinner;
    if (failed || files.isEmpty()) {
        QLabel *note = Typography::label(failed ? QStringLiteral("No se pudo consultar la multimedia remota.")
                                                : QStringLiteral("No hay archivos remotos."),
                                         TextRole::Body);
        note->setObjectName(QStringLiteral("cloudNote"));
        card->addWidget(note);
        co_return;
    }
    for (const CloudFile &file : files) {
        QWidget *leading = nullptr;
        // Cloud files that are not images get the video icon, as local ones do.
        if (file.image) {
            ImageView *thumb = ImageView::thumbnail(64);
            thumb->setObjectName(QStringLiteral("thumbnail"));
            thumb->setUrl(file.signedUrl, m_services.network());
            leading = thumb;
        } else {
            leading = iconLabel(IconName::Video, 64);
        }
        QWidget *row = fileLine(leading, file.name, QStringLiteral("Disponible en la nube"));
        row->setObjectName(QStringLiteral("cloudFile"));
        card->addWidget(row);
    }
}

// A failure is recorded and the page stays as it is.
QCoro::Task<> ReportDetailPage::runCorrect()
{
    try {
        co_await m_actions.correct();
    } catch (...) {
        recordFailure(area::reportSync, std::current_exception(), {{"report_id", m_report.id.toStdString()}});
    }
}

// An exception leaves deleted false, so the page closes only when the action reports a deletion,
// the page still exists and it has a navigator.
QCoro::Task<> ReportDetailPage::runRemove()
{
    PageGuard guard(this);
    bool deleted = false;
    try {
        deleted = co_await m_actions.remove();
    } catch (...) {
        recordFailure(area::reportSync, std::current_exception(), {{"report_id", m_report.id.toStdString()}});
    }
    if (deleted && guard && navigator())
        navigator()->pop(this);
}

} // namespace zendrel
