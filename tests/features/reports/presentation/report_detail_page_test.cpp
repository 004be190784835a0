/*
 * Tests ReportDetailPage, which shows one DailyReport as titled cards of label/value rows, a list
 * of its files and, when given, the caller's correct and delete actions. The fixture's open builds
 * the page from a report and the DailyProductivity computed from that report alone. sections and
 * value read the titles of the cards and the value of a LabelValueRow found by object name inside
 * the card with that title. value returns "<missing>" when no such row exists, so the tests can
 * assert that a line is absent. isCloudImage is also checked on its own, without a page.
 */
#include "common/uuid.h"
#include "features/reports/presentation/report_detail_page.h"
#include "support/screen_fixture.h"
#include "ui/card.h"
#include "ui/image_view.h"
#include "ui/label_value_row.h"

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

namespace zendrel::test {
namespace {

class ReportDetailPageTest : public ScreenTest {
protected:
    static DailyReport report()
    {
        // Every call gives a new id, the project "Obra Norte", dp "DP-9" and a work date of 5
        // March 2026. Tests that call it twice therefore get two different reports.
        return DailyReport(newUuid(), QStringLiteral("Obra Norte"), QStringLiteral("DP-9"), DateTime::local(2026, 3, 5));
    }
    ReportDetailPage *open(const DailyReport &r)
    {
        // The productivity passed in comes from this single report only.
        page = show(new ReportDetailPage(services, r, DailyProductivity::fromReports({r})));
        return page;
    }
    QStringList sections() const
    {
        QStringList titles;
        for (Card *card : page->findChildren<Card *>())
            titles << card->title();
        return titles;
    }
    QString value(const QString &section, const QString &label) const
    {
        for (Card *card : page->findChildren<Card *>()) {
            if (card->title() != section)
                continue;
            // Rows are found by their label used as object name. The first matching card with a
            // matching row wins.
            if (auto *row = card->findChild<LabelValueRow *>(label))
                return row->value();
        }
        return QStringLiteral("<missing>");
    }
    ReportDetailPage *page = nullptr;
};

TEST_F(ReportDetailPageTest, RainDayWithoutEntriesShowsItsDataTheReasonAndZeroTotals)
{
    DailyReport r = report();
    // An empty project is shown as a dash in the data card.
    r.project.clear();
    r.dayType = WorkdayType::rain;
    open(r);
    EXPECT_EQ(page->title(), r.reference());
    EXPECT_EQ(sections(), (QStringList{QStringLiteral("Datos del parte"), QStringLiteral("Día sin trabajo"),
                                       QStringLiteral("Resumen")}));
    EXPECT_EQ(value(QStringLiteral("Datos del parte"), QStringLiteral("Proyecto")), QStringLiteral("—"));
    EXPECT_EQ(value(QStringLiteral("Datos del parte"), QStringLiteral("Fecha de trabajo")), QStringLiteral("2026-03-05"));
    // The report's status is never set here, and the page shows it as Borrador.
    EXPECT_EQ(value(QStringLiteral("Datos del parte"), QStringLiteral("Estado")), QStringLiteral("Borrador"));
    EXPECT_EQ(value(QStringLiteral("Día sin trabajo"), QStringLiteral("Motivo")), QStringLiteral("Lluvia"));
    for (const char *label : {"Zanjas", "Cruces", "Acometidas", "Picado", "Reposición", "Asfalto reposición",
                              "Sobreancho asfalto", "Producción semáforo"}) {
        EXPECT_EQ(value(QStringLiteral("Resumen"), QString::fromUtf8(label)), QStringLiteral("0 m")) << label;
    }
    // Built without Actions, the page creates neither the correct button nor the delete button.
    EXPECT_EQ(page->findChild<QPushButton *>(QStringLiteral("correct")), nullptr);
    EXPECT_EQ(page->findChild<QPushButton *>(QStringLiteral("delete")), nullptr);
}

TEST_F(ReportDetailPageTest, SentTimeAndCorrectionLinesOnlyWhenTheyApply)
{
    struct Case {
        bool sent;
        QString correction;
        bool sentLine;
        bool correctionLine;
    };
    // A report that was not sent shows neither line, even with a correction status. A sent report
    // shows the correction line only when its correction status is not empty.
    for (const Case &c : {Case{false, QStringLiteral("corrected"), false, false},
                          Case{true, QStringLiteral("requested"), true, true}, Case{true, {}, true, false}}) {
        DailyReport r = report();
        if (c.sent) {
            r.status = QStringLiteral("sent");
            // The 123000 extra microseconds appear as the .123 milliseconds in the expected sent
            // time.
            r.sentAt = DateTime::local(2026, 3, 5, 14, 7, 9).addMicroseconds(123000);
        }
        r.correctionStatus = c.correction;
        r.correctionReason = QStringLiteral("Faltan fotos");
        open(r);
        const QString sent = value(QStringLiteral("Datos del parte"), QStringLiteral("Enviado"));
        const QString correction = value(QStringLiteral("Datos del parte"), QStringLiteral("Corrección solicitada"));
        EXPECT_EQ(sent, c.sentLine ? QStringLiteral("2026-03-05 14:07:09.123") : QStringLiteral("<missing>"));
        EXPECT_EQ(correction, c.correctionLine ? QStringLiteral("Faltan fotos") : QStringLiteral("<missing>"));
    }
}

TEST_F(ReportDetailPageTest, ExistingImageInCapitalsIsAThumbnailAndAMissingOneAnIcon)
{
    QTemporaryDir dir;
    // The file has an upper-case HEIC name but is saved with PNG content, so it can be loaded as
    // an image. The second path is never created.
    const QString heic = dir.filePath(QStringLiteral("FOTO.HEIC"));
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(heic, "PNG"));
    DailyReport r = report();
    r.media = {heic, dir.filePath(QStringLiteral("falta.jpg"))};
    open(r);
    // Each media path gets one "localFile" line, in media order. The first line has a thumbnail
    // and the missing file has none.
    const QList<QWidget *> lines = page->findChildren<QWidget *>(QStringLiteral("localFile"));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_NE(lines[0]->findChild<ImageView *>(QStringLiteral("thumbnail")), nullptr);
    EXPECT_NE(lines[0]->findChild<QLabel *>(), nullptr);
    EXPECT_EQ(lines[1]->findChild<ImageView *>(), nullptr);
    QStringList texts;
    for (QWidget *line : lines) {
        for (QLabel *label : line->findChildren<QLabel *>())
            texts << label->text();
    }
    EXPECT_TRUE(texts.contains(QStringLiteral("FOTO.HEIC")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Archivo disponible en este dispositivo")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Archivo guardado en la nube")));
}

TEST_F(ReportDetailPageTest, CallersActionsReturnTheReportOrDeleteItAndClose)
{
    int corrections = 0;
    ReportDetailPage::Actions actions;
    actions.correct = [&]() -> QCoro::Task<> {
        ++corrections;
        co_return;
    };
    actions.remove = []() -> QCoro::Task<bool> { co_return true; };
    // The page is pushed through the navigator so that the delete action has a page to close.
    auto *detail = new ReportDetailPage(services, report(), DailyProductivity::fromReports({report()}), actions);
    navigator->push(detail);
    QPointer<ReportDetailPage> shown(detail);
    click(detail->findChild<QPushButton *>(QStringLiteral("correct")));
    EXPECT_EQ(corrections, 1);
    EXPECT_EQ(navigator->currentPage(), detail);
    click(detail->findChild<QPushButton *>(QStringLiteral("delete")));
    // Waited for because remove is a coroutine. Once it returns true, the page pops back to the
    // fixture's root page.
    EXPECT_TRUE(waitUntil([&] { return navigator->currentPage() == root; }));
}

TEST(ReportDetailPageFiles, BackendImagesByTypeOrName)
{
    // An image MIME type makes a file an image whatever its name. With no type, an image extension
    // in any case is enough. A non-image type wins over an image-like name such as a.heic.
    EXPECT_TRUE(ReportDetailPage::isCloudImage(QStringLiteral("image/jpeg"), QStringLiteral("a.bin")));
    EXPECT_TRUE(ReportDetailPage::isCloudImage({}, QStringLiteral("A.PNG")));
    EXPECT_FALSE(ReportDetailPage::isCloudImage(QStringLiteral("application/octet-stream"), QStringLiteral("a.heic")));
    EXPECT_FALSE(ReportDetailPage::isCloudImage(QStringLiteral("video/mp4"), QStringLiteral("a.mp4")));
}

} // namespace
} // namespace zendrel::test
