// The kit gallery: one page with an app bar and its actions, form controls, cards, a picture and a
// bottom bar; at start it shows a message and a dialog. An argument opens something else instead:
// "sheet", "date", "range" or "plain" (nothing over the page).

#include "common/timeout.h"
#include "core/theme/app_theme.h"
#include "ui/app_bar.h"
#include "ui/app_style.h"
#include "ui/bottom_sheet.h"
#include "ui/buttons.h"
#include "ui/card.h"
#include "ui/date_picker.h"
#include "ui/date_range_picker.h"
#include "ui/dialog_host.h"
#include "ui/drop_down.h"
#include "ui/image_view.h"
#include "ui/label_value_row.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/page.h"
#include "ui/section_heading.h"
#include "ui/segmented_button.h"
#include "ui/switch_button.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace zendrel;

namespace {

QWidget *field(const QString &label, QWidget *input)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *caption = new QLabel(label);
    caption->setProperty("role", QStringLiteral("caption"));
    column->addWidget(caption);
    column->addWidget(input);
    return box;
}

QImage samplePicture()
{
    const auto &t = AppTheme::light();
    QImage image(QSize(960, 640), QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, 0, 640);
    sky.setColorAt(0, QColor(0xCF, 0xE3, 0xEA));
    sky.setColorAt(1, t.surfaceContainerHigh);
    p.fillRect(image.rect(), sky);
    p.fillRect(QRect(0, 420, 960, 220), QColor(0x4A, 0x4F, 0x4C));
    p.fillRect(QRect(0, 400, 960, 24), QColor(0xB9, 0xB4, 0xA8));
    p.fillRect(QRect(180, 440, 600, 40), QColor(0x2B, 0x2E, 0x2C));
    p.setPen(QPen(t.secondary, 8));
    p.drawLine(180, 460, 780, 460);
    return image;
}

class GalleryPage : public Page {
public:
    GalleryPage()
    {
        const auto &t = AppTheme::light();
        setTitle(QStringLiteral("ZENDREL"));
        appBar()->setTitleWeight(QFont::Black);
        setSubtitle(QStringLiteral("GRUPO-03 · Modo local"));
        appBar()->addIconAction(IconName::Office, QStringLiteral("Vista oficina"), QStringLiteral("office"));
        appBar()->addIconAction(IconName::Ruler, QStringLiteral("Mediciones oficiales"), QStringLiteral("measurements"));
        appBar()->addIconAction(IconName::Sync, QStringLiteral("Sincronización"), QStringLiteral("sync"))->setEnabled(false);
        appBar()->addIconAction(IconName::Chart, QStringLiteral("Productividad"), QStringLiteral("productivity"));
        appBar()->addIconAction(IconName::History, QStringLiteral("Histórico"), QStringLiteral("history"));

        auto *body = new QWidget;
        auto *column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(16);

        column->addWidget(new SectionHeading(QStringLiteral("Datos de la jornada"), QStringLiteral("01")));
        auto *day = new Card;
        auto *dayType = new SegmentedButton({QStringLiteral("Trabajo"), QStringLiteral("Lluvia"), QStringLiteral("Festivo")});
        dayType->setSelectedIndex(0);
        day->addWidget(dayType);
        auto *row = new QHBoxLayout;
        row->setSpacing(16);
        auto *project = new QLineEdit(QStringLiteral("Fibra Norte 2024"));
        auto *dp = new QLineEdit;
        dp->setPlaceholderText(QStringLiteral("DP-"));
        row->addWidget(field(QStringLiteral("Proyecto"), project), 1);
        row->addWidget(field(QStringLiteral("Número de DP"), dp), 1);
        day->contentLayout()->addLayout(row);
        auto *surface = new DropDown;
        surface->addItems({QStringLiteral("Asfalto"), QStringLiteral("Adoquines"), QStringLiteral("Zona verde"),
                           QStringLiteral("Hormigón"), QStringLiteral("Otros")});
        day->addWidget(field(QStringLiteral("Superficie"), surface));
        auto *breaking = new SwitchButton(QStringLiteral("Picado de hormigón"));
        breaking->setChecked(true);
        day->addWidget(breaking);
        day->addWidget(new SwitchButton(QStringLiteral("Sobreancho")));
        auto *date = new QPushButton(QStringLiteral("17/05/2024"));
        Buttons::setStyle(date, ButtonStyle::Outlined, IconName::Calendar);
        connect(date, &QPushButton::clicked, this, [this] { pickDate(); });
        day->addWidget(field(QStringLiteral("Fecha real del trabajo"), date));
        column->addWidget(day);

        auto *heading = new SectionHeading(QStringLiteral("Zanjas y tramos"), QStringLiteral("02"));
        heading->addButton(QStringLiteral("Añadir tramo"));
        column->addWidget(heading);
        auto *photo = new Card(QStringLiteral("Tramo 1"));
        auto *picture = new ImageView;
        picture->setMinimumHeight(220);
        picture->setImage(samplePicture());
        photo->addWidget(picture);
        column->addWidget(photo);

        auto *summary = new Card(QStringLiteral("RESUMEN DEL PARTE"));
        summary->setTone(Card::Tone::Dark);
        summary->addWidget(new LabelValueRow(QStringLiteral("Zanjas"), QStringLiteral("42.5 m")));
        summary->addWidget(new LabelValueRow(QStringLiteral("Cruces (2)"), QStringLiteral("12 m")));
        summary->addWidget(new LabelValueRow(QStringLiteral("Producción de este parte"), QStringLiteral("54.5 m")));
        column->addWidget(summary);

        auto *alert = new Card(QStringLiteral("Grupos sin parte hoy"));
        alert->setTone(Card::Tone::Warning);
        alert->addWidget(new QLabel(QStringLiteral("GRUPO-02, GRUPO-05")));
        column->addWidget(alert);
        column->addStretch(1);
        setBody(body);
        setMaxBodyWidth(880);

        auto *bar = new QWidget;
        auto *buttons = new QHBoxLayout(bar);
        buttons->setContentsMargins(16, 12, 16, 12);
        buttons->setSpacing(12);
        buttons->addWidget(Buttons::create(QStringLiteral("Guardar borrador"), ButtonStyle::Outlined, IconName::Save), 1);
        buttons->addWidget(Buttons::create(QStringLiteral("Enviar parte"), ButtonStyle::Filled, IconName::Send), 1);
        setBottomBar(bar);
        Q_UNUSED(t);
    }

    void pickDate()
    {
        startDetached(DatePicker::pick(this, DatePickerOptions{.initialDate = QDate(2024, 5, 17),
                                                               .firstDate = QDate(2020, 1, 1),
                                                               .lastDate = QDate(2035, 1, 1)}),
                      [](std::exception_ptr) {});
    }
};

void openStartingOverlay(Page *page, const QString &what)
{
    auto ignore = [](std::exception_ptr) {};
    if (what == QLatin1String("plain"))
        return;
    if (what == QLatin1String("sheet")) {
        startDetached(BottomSheet::choose(page, QStringLiteral("Añadir fotos o vídeos"),
                                          {{IconName::PhotoLibrary, QStringLiteral("Seleccionar fotos")},
                                           {IconName::Video, QStringLiteral("Seleccionar vídeo")}}),
                      ignore);
        return;
    }
    if (what == QLatin1String("date")) {
        static_cast<GalleryPage *>(page)->pickDate();
        return;
    }
    if (what == QLatin1String("range")) {
        startDetached(DateRangePicker::pick(page, DateRangePickerOptions{.initialRange = DateRange{QDate(2024, 5, 6), QDate(2024, 5, 17)},
                                                                         .firstDate = QDate(2020, 1, 1),
                                                                         .lastDate = QDate(2035, 1, 1)}),
                      ignore);
        return;
    }
    MessageBar::showMessage(page, QStringLiteral("Borrador guardado en el móvil"));
    DialogOptions o;
    o.title = QStringLiteral("Parte guardado");
    o.text = QStringLiteral("El parte está guardado en el Samsung y se sincronizará cuando vuelva la conexión.");
    o.icon = DialogIcon{IconName::CheckCircle, AppTheme::light().success, 64};
    o.dismissible = false;
    o.buttons = {DialogButton{.text = QStringLiteral("Cerrar")},
                 DialogButton{.text = QStringLiteral("Crear nuevo parte"), .style = ButtonStyle::Filled}};
    startDetached(DialogHost::open(page, o), ignore);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    AppStyle::declareLocale();
    AppStyle::apply(AppTheme::light());
    const QString what = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();

    QWidget window;
    window.setWindowTitle(QStringLiteral("Zendrel"));
    window.resize(1280, 800);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *navigator = new Navigator(&window);
    layout->addWidget(navigator);
    auto *page = new GalleryPage;
    navigator->setRoot(page);
    window.show();
    QTimer::singleShot(100, page, [page, what] { openStartingOverlay(page, what); });
    return app.exec();
}
