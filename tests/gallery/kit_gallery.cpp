// The kit gallery: one page with an app bar and its actions, a form made with the kit's form
// helper, cards, a picture and a bottom bar; at start it shows a message and a dialog. An
// argument opens something else instead: "sheet", "date", "range", "plain" (nothing over the
// page) or "bottom" (the page scrolled to its end: the entry card, switches and summary); "lists" shows the page of lists (filter bar, tabs, a list of 10,000 rows, state panels)
// and "menu" the same with a row's pop-up menu open; "overflow" a narrow window whose title-bar
// actions partly live in the pop-up menu, shown open.

#include "common/timeout.h"
#include "core/theme/app_theme.h"
#include "ui/app_bar.h"
#include "ui/app_style.h"
#include "ui/banner.h"
#include "ui/bottom_sheet.h"
#include "ui/button_bar.h"
#include "ui/buttons.h"
#include "ui/card.h"
#include "ui/collapsible_card.h"
#include "ui/date_picker.h"
#include "ui/date_range_picker.h"
#include "ui/dialog_host.h"
#include "ui/filter_bar.h"
#include "ui/form.h"
#include "ui/image_view.h"
#include "ui/item_list.h"
#include "ui/label_value_row.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/page.h"
#include "ui/popup_menu.h"
#include "ui/round_mark.h"
#include "ui/segmented_button.h"
#include "ui/state_panel.h"
#include "ui/tabs.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace zendrel;

namespace {

// Handler passed to every startDetached call here. It drops the exception_ptr it receives, so
// nothing is done with an overlay that ends in an exception.
void ignore(std::exception_ptr) {}

// Paints a 960×640 picture in code so the image view has content without loading a file. A
// vertical gradient from a fixed colour to the theme's container colour covers the image, bands
// are drawn from y 400 downward, and a line in the theme's secondary colour is drawn at y 460.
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

// Seven icon actions with a heavy title. The sync action is added disabled, so a disabled action
// is on show too.
void addEditorActions(AppBar *bar)
{
    bar->setTitleWeight(QFont::Black);
    bar->addIconAction(IconName::Office, QStringLiteral("Vista oficina"), QStringLiteral("office"));
    bar->addIconAction(IconName::Ruler, QStringLiteral("Mediciones oficiales"), QStringLiteral("measurements"));
    bar->addIconAction(IconName::Sync, QStringLiteral("Sincronización"), QStringLiteral("sync"))->setEnabled(false);
    bar->addIconAction(IconName::Chart, QStringLiteral("Productividad"), QStringLiteral("productivity"));
    bar->addIconAction(IconName::History, QStringLiteral("Histórico"), QStringLiteral("history"));
    bar->addIconAction(IconName::People, QStringLiteral("Usuarios y accesos"), QStringLiteral("users"));
    bar->addIconAction(IconName::Logout, QStringLiteral("Cerrar sesión"), QStringLiteral("signOut"));
}

// What the form of the gallery edits.
struct Day {
    int type = 0;
    QString project = QStringLiteral("Fibra Norte 2024");
    QString dp;
    QString surface = QStringLiteral("Asfalto");
    double meters = 42.5;
    bool breaking = true;
    bool overwidth = false;
    int workers = 4;
};

class GalleryPage : public Page {
public:
    GalleryPage()
    {
        setTitle(QStringLiteral("ZENDREL"));
        setSubtitle(QStringLiteral("GRUPO-03 · Modo local"));
        addEditorActions(appBar());

        auto *body = new QWidget;
        auto *column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(16);

        auto *banner = new Banner(IconName::Sync);
        banner->setText(QStringLiteral("Guardado local"));
        banner->setTag(QStringLiteral("BORRADOR"));
        column->addWidget(banner);

        // The form is both the widget and the helper. Each add call takes the layout to place the
        // field in, a getter used when showing the value and a setter used on edit.
        auto *form = new Form;
        auto *formColumn = new QVBoxLayout(form);
        formColumn->setContentsMargins(0, 0, 0, 0);
        formColumn->setSpacing(16);
        form->addHeading(formColumn, QStringLiteral("01"), QStringLiteral("Datos de la jornada"));
        auto *day = new Card;
        formColumn->addWidget(day);
        QVBoxLayout *fields = day->contentLayout();
        auto *dayType = new SegmentedButton({QStringLiteral("Trabajo"), QStringLiteral("Lluvia"), QStringLiteral("Festivo")});
        dayType->setSelectedIndex(m_day.type);
        fields->addWidget(dayType);
        // A read-only field with a constant getter, so it never changes on refresh.
        form->addReadOnly(fields, QStringLiteral("Número de grupo"), IconName::People, [] { return QStringLiteral("GRUPO-03"); });
        // Both text fields added to pair share one row.
        QBoxLayout *pair = Form::sideBySide(fields);
        form->addText(pair, QStringLiteral("Proyecto"), [this] { return m_day.project; }, [this](const QString &t) { m_day.project = t; });
        form->addText(pair, QStringLiteral("Número de DP"), [this] { return m_day.dp; }, [this](const QString &t) { m_day.dp = t; });
        QPushButton *date = form->addPicker(fields, QStringLiteral("Fecha real del trabajo"), IconName::Calendar,
                                            [] { return QStringLiteral("17/05/2024"); });
        // Opening the picker is wired by hand. addPicker only returns the button, and its getter
        // always shows the same fixed text.
        connect(date, &QPushButton::clicked, this, [this] { pickDate(); });
        // The setter clamps at one worker. From 1 a step of -1 gives max(1, 0) = 1, and from 4 it
        // gives 3.
        form->addStepper(
            fields, QStringLiteral("Trabajadores presentes"), QStringLiteral("workers"),
            [this] { return QString::number(m_day.workers); }, [this](int step) { m_day.workers = std::max(1, m_day.workers + step); },
            QStringLiteral("Un trabajador menos"), QStringLiteral("Un trabajador más"));

        form->addHeading(formColumn, QStringLiteral("02"), QStringLiteral("Zanjas y tramos"), [] {});
        // A second Form for the collapsible entry card. It has its own fields and its own edited
        // signal, separate from the outer form.
        auto *entryBody = new Form;
        auto *entryFields = new QVBoxLayout(entryBody);
        entryFields->setContentsMargins(0, 4, 6, 6);
        entryFields->setSpacing(12);
        entryBody->addDropDown(entryFields, QStringLiteral("Superficie"), [this] { return m_day.surface; },
                               {QStringLiteral("Asfalto"), QStringLiteral("Adoquines"), QStringLiteral("Zona verde"),
                                QStringLiteral("Hormigón"), QStringLiteral("Otros")},
                               [this](const QString &s) { m_day.surface = s; });
        entryBody->addNumber(entryFields, QStringLiteral("Metros realizados"), [this] { return m_day.meters; },
                             [this](double m) { m_day.meters = m; });
        entryBody->addSwitch(entryFields, QStringLiteral("Picado de hormigón"), [this] { return m_day.breaking; },
                             [this](bool on) { m_day.breaking = on; });
        entryBody->addSwitch(entryFields, QStringLiteral("Sobreancho"), [this] { return m_day.overwidth; },
                             [this](bool on) { m_day.overwidth = on; });
        auto *picture = new ImageView;
        picture->setMinimumHeight(200);
        picture->setImage(samplePicture());
        entryFields->addWidget(picture);
        // The entry form is handed to the card as its body. The mark, status colour and delete
        // action use the light theme's success and error colours.
        auto *entry = new CollapsibleCard(entryBody, true);
        entry->mark()->setText(QStringLiteral("1"));
        entry->mark()->setColors(AppTheme::light().success, AppTheme::light().onPrimary);
        entry->setTitle(QStringLiteral("Tramo 1"));
        entry->setStatus(QStringLiteral("✓ Completo"), AppTheme::light().success);
        entry->addHeaderAction(IconName::Delete, QStringLiteral("Eliminar"), QStringLiteral("delete"), AppTheme::light().error);
        formColumn->addWidget(entry);
        column->addWidget(form);

        auto *summary = new Card;
        // The dark tone sets the summary apart from the white form cards.
        summary->setTone(Card::Tone::Dark);
        auto *lightRow = new QHBoxLayout;
        lightRow->setSpacing(12);
        auto *mark = new RoundMark(30);
        mark->setColors(AppTheme::light().lightGreen, AppTheme::light().onPrimary);
        mark->setRing(AppTheme::light().onPrimary);
        lightRow->addWidget(mark);
        auto *light = new QLabel(QStringLiteral("Semáforo diario Verde"));
        light->setFont(AppTheme::font(TextRole::Headline, light->font()));
        lightRow->addWidget(light, 1);
        summary->contentLayout()->addLayout(lightRow);
        summary->addDivider();
        auto *rows = new QWidget;
        auto *rowsColumn = new QVBoxLayout(rows);
        rowsColumn->setContentsMargins(0, 0, 0, 0);
        rowsColumn->setSpacing(0);
        rowsColumn->addWidget(new LabelValueRow(QStringLiteral("Zanjas"), QStringLiteral("42.5 m")));
        rowsColumn->addWidget(new LabelValueRow(QStringLiteral("Cruces (2)"), QStringLiteral("12 m")));
        auto *production = new LabelValueRow(QStringLiteral("Producción de este parte"), QStringLiteral("54.5 m"));
        production->setStrong(true);
        rowsColumn->addWidget(production);
        summary->addWidget(rows);
        column->addWidget(summary);

        auto *alert = new Card(QStringLiteral("Grupos sin parte hoy"));
        alert->setTone(Card::Tone::Warning);
        alert->addWidget(new QLabel(QStringLiteral("GRUPO-02, GRUPO-05")));
        column->addWidget(alert);
        // The stretch keeps the cards at the top when the page is taller than its content.
        column->addStretch(1);
        setBody(body);
        // Matches the ButtonBar width below, so the body and the bottom buttons line up.
        setMaxBodyWidth(880);

        auto *bar = new ButtonBar(880);
        bar->addButton(Buttons::create(QStringLiteral("Guardar borrador"), ButtonStyle::Outlined, IconName::Save));
        bar->addButton(Buttons::create(QStringLiteral("Enviar parte"), ButtonStyle::Filled, IconName::Send));
        setBottomBar(bar);

        // Edits redraw what depends on them, as a screen's form does.
        connect(form, &Form::edited, form, &Form::refresh);
        // Each form refreshes only itself, so an edit inside the entry card does not refresh the
        // outer form, and the reverse.
        connect(entryBody, &Form::edited, entryBody, &Form::refresh);
    }

    // Limits the range to 2020–2035 and starts on the same day the picker field shows. The result
    // goes to ignore, so m_day is never changed and the field keeps its fixed text.
    void pickDate()
    {
        startDetached(DatePicker::pick(this, DatePickerOptions{.initialDate = QDate(2024, 5, 17),
                                                               .firstDate = QDate(2020, 1, 1),
                                                               .lastDate = QDate(2035, 1, 1)}),
                      ignore);
    }

private:
    Day m_day;
};

// Builds 10,000 synthetic rows, 14 crews per day. For example, i = 15 is one day earlier than the
// first row, crew 02, DP-115, 40 + 555 % 160 = 115 m, and light (105 % 4) = 1, AMARILLO.
QList<ListItem> reportRows()
{
    const AppTheme &t = AppTheme::light();
    const std::pair<QColor, QString> lights[] = {
        {t.lightGreen, QStringLiteral("VERDE")}, {t.lightAmber, QStringLiteral("AMARILLO")},
        {t.lightRed, QStringLiteral("ROJO")},     {t.lightBlack, QStringLiteral("NEGRO")}};
    QList<ListItem> items;
    for (int i = 0; i < 10000; ++i) {
        ListItem item;
        // Integer division moves back one day after every 14 rows.
        const QDate day = QDate(2024, 5, 17).addDays(-i / 14);
        const int crew = i % 14 + 1;
        // The crew number is padded to two digits, so crew 3 reads GRUPO-03.
        item.title = QStringLiteral("%1 · GRUPO-%2").arg(day.toString(QStringLiteral("dd/MM/yyyy"))).arg(crew, 2, 10, QLatin1Char('0'));
        item.subtitle = QStringLiteral("Fibra Norte 2024 · DP-%1 · %2 m").arg(100 + i % 400).arg(40 + (i * 37) % 160);
        item.markText = QString::number(crew);
        // 7 is 3 modulo 4, so the light index cycles 0, 3, 2, 1 and each colour appears on every
        // fourth row.
        item.markColor = lights[(i * 7) % 4].first;
        item.trailing = lights[(i * 7) % 4].second;
        items.append(item);
    }
    return items;
}

// A page with a filter bar and two tabs: the report list backed by m_model, and a row of three
// state panels.
class ListsPage : public Page {
public:
    ListsPage()
    {
        setTitle(QStringLiteral("Vista oficina"));
        setSubtitle(QStringLiteral("10.000 partes"));
        appBar()->addIconAction(IconName::Tune, QStringLiteral("Gestión"), QStringLiteral("management"));
        appBar()->addIconAction(IconName::Download, QStringLiteral("Herramientas"), QStringLiteral("tools"));

        auto *body = new QWidget;
        auto *column = new QVBoxLayout(body);
        column->setContentsMargins(16, 16, 16, 0);
        column->setSpacing(12);
        auto *filters = new FilterBar;
        filters->addSearch(QStringLiteral("search"), QStringLiteral("Buscar grupo, proyecto o DP"));
        filters->addChoice(QStringLiteral("crew"), QStringLiteral("Grupo"), {QStringLiteral("Todos"), QStringLiteral("GRUPO-01")});
        filters->addChoice(QStringLiteral("project"), QStringLiteral("Proyecto"), {QStringLiteral("Todos"), QStringLiteral("Fibra Norte 2024")});
        filters->addChip(QStringLiteral("red"), QStringLiteral("Rojo"));
        // Clicking the chip right away makes the bar start with one active chip.
        filters->addChip(QStringLiteral("black"), QStringLiteral("Negro"))->click();
        filters->addClear(QStringLiteral("Quitar filtros"));
        column->addWidget(filters);

        m_tabs = new Tabs;
        // The model is filled before the list is attached, so the list first shows all 10,000
        // rows.
        m_model.setItems(reportRows());
        m_list = new ItemList;
        m_list->addRowAction(IconName::Edit, QStringLiteral("Devolver para corregir"), QStringLiteral("return"));
        m_list->addRowAction(IconName::MoreVert, QStringLiteral("Más opciones"), QStringLiteral("more"));
        m_list->setModel(&m_model);
        m_tabs->addTab(m_list, QStringLiteral("Partes (10.000)"), QStringLiteral("reports"));

        auto *states = new QWidget;
        auto *row = new QHBoxLayout(states);
        row->setContentsMargins(0, 16, 0, 16);
        row->setSpacing(16);
        auto *empty = new StatePanel;
        empty->showEmpty(QStringLiteral("No hay partes para estos filtros."), IconName::Search);
        auto *error = new StatePanel;
        error->showError(QStringLiteral("No se pudo leer la copia local"), QStringLiteral("La copia local no respondió en 8 segundos."));
        auto *loading = new StatePanel;
        loading->showLoading(QStringLiteral("Cargando partes…"));
        // Each panel is wrapped in its own card and given an equal stretch, so the three share the
        // row width.
        for (StatePanel *panel : {empty, error, loading}) {
            auto *card = new Card;
            card->addWidget(panel);
            row->addWidget(card, 1);
        }
        m_tabs->addTab(states, QStringLiteral("Estados"), QStringLiteral("states"));
        column->addWidget(m_tabs, 1);
        setBody(body, false);

        // Only the "more" action opens the menu. "return" is emitted too but is not handled here.
        connect(m_list, &ItemList::actionTriggered, this, [this](const QModelIndex &index, const QString &name) {
            if (name == QLatin1String("more"))
                openMenu(index);
        });
    }

    void showStates() { m_tabs->select(QStringLiteral("states")); }

    // Anchors the menu to the "more" button of the given row, in the list viewport's coordinates.
    // The choice is discarded.
    void openMenu(const QModelIndex &index)
    {
        startDetached(PopupMenu::choose(m_list->viewport(),
                                        {{IconName::Eye, QStringLiteral("Ver parte"), QStringLiteral("view")},
                                         {IconName::Edit, QStringLiteral("Devolver para corregir"), QStringLiteral("return")},
                                         {IconName::Delete, QStringLiteral("Eliminar"), QStringLiteral("delete")}},
                                        m_list->actionRect(index, QStringLiteral("more"))),
                      ignore);
    }

    ItemList *list() const { return m_list; }

private:
    Tabs *m_tabs;
    ItemList *m_list;
    ListItemsModel m_model;
};

// Cast targets depend on main: "states" and "menu" only arrive with a ListsPage, and "date" with a
// GalleryPage. An empty or unknown argument falls through to the message and dialog at the end.
void openStartingOverlay(Page *page, const QString &what)
{
    // "lists" is caught here, so the list page is shown with nothing over it.
    if (what == QLatin1String("plain") || what == QLatin1String("lists"))
        return;
    if (what == QLatin1String("bottom")) {
        // Jumps to the scroll maximum. This needs the page already laid out, which the delay in
        // main allows for.
        page->scrollArea()->verticalScrollBar()->setValue(page->scrollArea()->verticalScrollBar()->maximum());
        return;
    }
    if (what == QLatin1String("states")) {
        static_cast<ListsPage *>(page)->showStates();
        return;
    }
    if (what == QLatin1String("menu")) {
        auto *lists = static_cast<ListsPage *>(page);
        // Row 2, the third row, so the menu opens below the list's top edge.
        lists->openMenu(lists->list()->model()->index(2, 0));
        return;
    }
    if (what == QLatin1String("overflow")) {
        startDetached(page->appBar()->openOverflow(), ignore);
        return;
    }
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
    // The default start shows a message on the page and then a non-dismissible dialog with two
    // buttons on top of it.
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
    // These three arguments use the list page; every other argument, including none, uses the
    // gallery page.
    const bool lists = what == QLatin1String("lists") || what == QLatin1String("menu") || what == QLatin1String("states");

    QWidget window;
    window.setWindowTitle(QStringLiteral("Zendrel"));
    // "overflow" uses a 520-pixel-wide window so that part of the title-bar actions move to the
    // pop-up menu.
    window.resize(what == QLatin1String("overflow") ? QSize(520, 800) : QSize(1280, 800));
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *navigator = new Navigator(&window);
    layout->addWidget(navigator);
    Page *page = lists ? static_cast<Page *>(new ListsPage) : new GalleryPage;
    navigator->setRoot(page);
    window.show();
    // The overlay opens 100 ms after start, once the window is shown and laid out. Because page is
    // the context object, the call is dropped if the page is destroyed first.
    QTimer::singleShot(100, page, [page, what] { openStartingOverlay(page, what); });
    return app.exec();
}
