#include "features/reports/presentation/day_section.h"

#include "common/failures.h"
#include "common/timeout.h"
#include "core/theme/app_theme.h"
#include "features/reports/presentation/report_form_host.h"
#include "ui/buttons.h"
#include "ui/date_picker.h"
#include "ui/segmented_button.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>

namespace zendrel {

namespace {
constexpr std::int64_t kMostWorkers = 99;
} // namespace

DaySection::DaySection(ReportFormHost &host, QWidget *parent) : FormPart(host, parent)
{
    setObjectName(QStringLiteral("section-01"));
    const AppTheme &t = AppTheme::light();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    _heading(column, QStringLiteral("01"), QStringLiteral("Datos de la jornada"));

    auto *card = new QFrame(this);
    card->setProperty("card", true);
    auto *inside = new QVBoxLayout(card);
    inside->setContentsMargins(16, 16, 16, 16);
    inside->setSpacing(14);
    column->addWidget(card);

    QStringList dayLabels;
    for (WorkdayType type : kWorkdayTypes)
        dayLabels.append(label(type));
    auto *dayType = new SegmentedButton(dayLabels, false, card);
    dayType->setObjectName(QStringLiteral("dayType"));
    inside->addWidget(dayType);
    connect(dayType, &SegmentedButton::selectionChanged, this, [this](int index) {
        if (index < 0 || index >= int(kWorkdayTypes.size()))
            return;
        DailyReport &r = this->host().report();
        r.dayType = kWorkdayTypes[size_t(index)];
        // Nobody works on a rain or holiday day; back at work the crew is at least one.
        r.workers = r.dayType == WorkdayType::normal ? std::clamp<std::int64_t>(r.workers, 1, kMostWorkers) : 0;
        this->host().changed();
    });
    onRefresh([this, dayType] {
        const auto at = std::find(kWorkdayTypes.begin(), kWorkdayTypes.end(), this->host().report().dayType);
        const int index = int(at - kWorkdayTypes.begin());
        if (dayType->selectedIndex() != index)
            dayType->setSelectedIndex(index);
    });
    auto isNormal = [this] { return this->host().report().dayType == WorkdayType::normal; };

    // Rain or holiday: only a remark.
    auto *noWork = new QWidget(card);
    auto *noWorkLayout = new QVBoxLayout(noWork);
    noWorkLayout->setContentsMargins(0, 0, 0, 0);
    _text(
        noWorkLayout, QStringLiteral("Observaciones"), [this] { return this->host().report().noWorkNote; },
        [this](const QString &text) { this->host().report().noWorkNote = text; });
    inside->addWidget(noWork);
    showWhen(noWork, [isNormal] { return !isNormal(); });

    // A working day.
    auto *work = new QWidget(card);
    work->setObjectName(QStringLiteral("workdayFields"));
    auto *workLayout = new QVBoxLayout(work);
    workLayout->setContentsMargins(0, 0, 0, 0);
    workLayout->setSpacing(14);
    inside->addWidget(work);
    showWhen(work, isNormal);

    if (host.isWorker()) {
        // A worker's crew comes from their profile; they cannot file for another crew.
        workLayout->addWidget(fieldLabel(QStringLiteral("Número de grupo"), work));
        auto *crew = new QFrame(work);
        crew->setObjectName(QStringLiteral("crewCodeReadOnly"));
        crew->setStyleSheet(QStringLiteral("#crewCodeReadOnly { background: %1; border-radius: 8px; }")
                                .arg(t.surfaceContainerLow.name()));
        auto *line = new QHBoxLayout(crew);
        line->setContentsMargins(12, 10, 12, 10);
        line->setSpacing(10);
        auto *icon = new QLabel(crew);
        icon->setPixmap(Icons::pixmap(IconName::People, 24, t.primary, devicePixelRatioF()));
        line->addWidget(icon);
        auto *code = new QLabel(crew);
        code->setObjectName(QStringLiteral("crewCode"));
        QFont f = code->font();
        f.setPixelSize(17);
        f.setBold(true);
        code->setFont(f);
        line->addWidget(code, 1);
        workLayout->addWidget(crew);
        onRefresh([this, code] { code->setText(this->host().report().crewCode); });
    } else {
        _text(
            workLayout, QStringLiteral("Número de grupo"), [this] { return this->host().report().crewCode; },
            [this](const QString &text) { this->host().report().crewCode = text; });
    }

    QBoxLayout *place = sideBySide(workLayout);
    _text(
        place, QStringLiteral("Proyecto"), [this] { return this->host().report().project; },
        [this](const QString &text) { this->host().report().project = text; });
    _text(
        place, QStringLiteral("Número de DP"), [this] { return this->host().report().dp; },
        [this](const QString &text) { this->host().report().dp = text; });

    buildWorkDate(workLayout, work);
    buildWorkers(workLayout, work);
}

void DaySection::buildWorkDate(QBoxLayout *into, QWidget *parent)
{
    const AppTheme &t = AppTheme::light();
    into->addWidget(fieldLabel(QStringLiteral("Fecha real del trabajo"), parent));
    auto *date = new QPushButton(parent);
    date->setObjectName(QStringLiteral("workDate"));
    date->setIcon(Icons::icon(IconName::Calendar, t.primary));
    date->setIconSize({24, 24});
    date->setAccessibleName(QStringLiteral("Fecha real del trabajo"));
    date->setToolTip(QStringLiteral("Cambiar la fecha"));
    date->setStyleSheet(QStringLiteral("QPushButton#workDate { text-align: left; border-radius: 8px; padding: 0 14px;"
                                       " color: %1; background: %2; font-size: 17px; font-weight: 700; }")
                            .arg(t.onSurface.name(), t.surfaceContainerLowest.name()));
    into->addWidget(date);
    onRefresh([this, date] { date->setText(host().report().workDate.date().toString(QStringLiteral("dd/MM/yyyy"))); });
    connect(date, &QPushButton::clicked, this, [this] { startDetached(pickWorkDate(), recordIn(area::reportEditor)); });
}

QCoro::Task<> DaySection::pickWorkDate()
{
    QPointer<DaySection> self(this);
    const QString reportId = host().report().id;
    DatePickerOptions options;
    options.initialDate = host().report().workDate.date();
    options.firstDate = firstWorkDate();
    options.lastDate = lastWorkDate();
    const std::optional<QDate> day = co_await DatePicker::pick(this, options);
    if (!self || !day || host().report().id != reportId)
        co_return;
    host().report().workDate = DateTime::fromLocalDate(*day);
    host().changed();
}

void DaySection::buildWorkers(QBoxLayout *into, QWidget *parent)
{
    const AppTheme &t = AppTheme::light();
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("workersRow"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    auto *caption = new QLabel(QStringLiteral("Trabajadores presentes"), row);
    QFont cf = caption->font();
    cf.setPixelSize(16);
    cf.setWeight(QFont::DemiBold);
    caption->setFont(cf);
    caption->setWordWrap(true);
    line->addWidget(caption, 1);

    auto stepper = [&](IconName icon, const QString &tip, const QString &name) {
        auto *b = new QToolButton(row);
        b->setObjectName(name);
        b->setIcon(Icons::icon(icon, t.onPrimary));
        b->setIconSize({26, 26});
        b->setToolTip(tip);
        b->setAccessibleName(tip);
        b->setFixedSize(52, 52);
        b->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: 26px; }"
                                        "QToolButton:pressed { background: %2; }")
                             .arg(t.primary.name(), t.onSurfaceVariant.name()));
        return b;
    };
    QToolButton *minus = stepper(IconName::Remove, QStringLiteral("Un trabajador menos"), QStringLiteral("workersMinus"));
    auto *value = new QLabel(row);
    value->setObjectName(QStringLiteral("workersValue"));
    value->setAlignment(Qt::AlignCenter);
    value->setMinimumWidth(56);
    QFont vf = value->font();
    vf.setPixelSize(24);
    vf.setBold(true);
    value->setFont(vf);
    QToolButton *plus = stepper(IconName::Add, QStringLiteral("Un trabajador más"), QStringLiteral("workersPlus"));
    line->addWidget(minus);
    line->addWidget(value);
    line->addWidget(plus);
    into->addWidget(row);

    connect(minus, &QToolButton::clicked, this, [this] {
        setWorkers(std::clamp<std::int64_t>(host().report().workers - 1, 1, kMostWorkers));
    });
    // No upper limit on plus: minus brings any count back into range.
    connect(plus, &QToolButton::clicked, this, [this] { setWorkers(host().report().workers + 1); });
    onRefresh([this, value] { value->setText(QString::number(host().report().workers)); });
}

void DaySection::setWorkers(std::int64_t workers)
{
    host().report().workers = workers;
    host().changed();
}

} // namespace zendrel
