/*
 * Builds the editor for the report's hourly-work entries on top of ListSection. Each entry gets a
 * fresh uuid and has a whole-number people field, an hours field, a description and a derived
 * person-hours line. Every field reads and writes through the entry's finder, so an edit lands on
 * whichever entry still has that id in the host's current report.
 */
#include "features/reports/presentation/hourly_section.h"

#include "common/uuid.h"

#include <QBoxLayout>
#include <QLabel>

#include <cmath>

namespace zendrel {

HourlySection::HourlySection(ReportFormHost &host, QWidget *parent)
    : ListSection<HourlyWork>(host, QStringLiteral("06"), QStringLiteral("Trabajos por horas"),
                              QStringLiteral("Trabajo por horas"), parent)
{
}

QList<HourlyWork> &HourlySection::entries() { return host().report().hourly; }

HourlyWork HourlySection::newEntry()
{
    HourlyWork h;
    h.id = newUuid();
    return h;
}

// Clamping to ±1e9 before rounding keeps the later int64 conversion in the setter within range.
// std::round goes half away from zero, so a parsed 2.5 gives 3 and -2.5 gives -3.
double HourlySection::readPeople(const QString &text)
{
    // Kept within a range a whole number can hold, whatever is pasted in.
    return std::round(std::clamp(parseDecimal(text), -1e9, 1e9));
}

void HourlySection::buildEntry(FormPart *body, QVBoxLayout *layout, const QString &id)
{
    const EntryRef<HourlyWork> r = ref(id);
    auto find = r.find;
    QBoxLayout *pair = Form::sideBySide(layout);
    // The getter and setter look the entry up again on each call; once the entry is deleted, the
    // getter shows 0 and the setter does nothing.
    body->addNumber(
        pair, QStringLiteral("Número de personas"),
        [find] {
            const HourlyWork *h = find();
            return h ? double(h->people) : 0.0;
        },
        [find](double people) {
            if (HourlyWork *h = find())
                h->people = std::int64_t(people);
        },
        &HourlySection::readPeople);
    body->addNumber(pair, QStringLiteral("Número de horas"), r.get(&HourlyWork::hours), r.set(&HourlyWork::hours));
    body->addText(layout, QStringLiteral("Descripción detallada"), r.get(&HourlyWork::description),
                r.set(&HourlyWork::description), 4);

    // Derived from people times hours: 3 people at 2.5 hours give 7.5 person-hours. An entry that
    // is gone shows 0.
    body->addDerived(layout, [find] {
            const HourlyWork *h = find();
            return QStringLiteral("Horas-persona: %1 h").arg(fmt(h ? double(h->people) * h->hours : 0));
        })->setObjectName(QStringLiteral("personHours"));
}

} // namespace zendrel
