/*
 * Builds the entry cards of two Dig lists, trenches and street crossings. The Kind given at
 * construction chooses the section number, the title, the card name, the report list used by
 * entries() and the factory used by newEntry(). Each field is bound to its entry by id through an
 * EntryRef: a getter on a removed entry returns a default value and a setter does nothing. The
 * breaking and restoration fields are nested; turning a switch off clears the values below it.
 */
#include "features/reports/presentation/dig_section.h"

#include "common/uuid.h"
#include "features/reports/presentation/report_choices.h"
#include "ui/drop_down.h"
#include "ui/switch_button.h"

#include <QBoxLayout>
#include <QLineEdit>

namespace zendrel {

DigSection::DigSection(ReportFormHost &host, Kind kind, QWidget *parent)
    : ListSection<Dig>(host, kind == Kind::trenches ? QStringLiteral("02") : QStringLiteral("03"),
                       kind == Kind::trenches ? QStringLiteral("Zanjas y tramos") : QStringLiteral("Cruces de calle"),
                       kind == Kind::trenches ? QStringLiteral("Tramo") : QStringLiteral("Cruce"), parent),
      m_kind(kind)
{
}

QList<Dig> &DigSection::entries()
{
    return m_kind == Kind::trenches ? host().report().trenches : host().report().crossings;
}

Dig DigSection::newEntry() { return m_kind == Kind::trenches ? Dig::newTrench(newUuid()) : Dig::newCrossing(newUuid()); }

void DigSection::buildEntry(FormPart *body, QVBoxLayout *layout, const QString &id)
{
    // The find lambda is copied into both visibility predicates. Each looks the entry up again on
    // every call, so a deleted entry reads as false.
    const EntryRef<Dig> r = ref(id);
    auto find = r.find;
    auto breaking = [find] {
        const Dig *d = find();
        return d && d->breaking;
    };
    // Restoration counts only under breaking, so a restored flag left set while breaking is off
    // still hides the restoration row.
    auto restored = [find] {
        const Dig *d = find();
        return d && d->breaking && d->restored;
    };

    QBoxLayout *top = Form::sideBySide(layout);
    // Only trenches get a location drop-down; for a crossing, the surface field sits alone in the
    // top row.
    if (m_kind == Kind::trenches)
        body->addDropDown(top, QStringLiteral("Ubicación"), r.get(&Dig::location), report_choices::locations,
                    r.set(&Dig::location));
    body->addDropDown(top, QStringLiteral("Superficie"), r.get(&Dig::surface), report_choices::surfaces, r.set(&Dig::surface));
    body->addNumber(layout, QStringLiteral("Metros realizados"), r.get(&Dig::meters), r.set(&Dig::meters));

    // Turning breaking off also resets breaking meters to 0, the restored flag to false and
    // restored meters to 0, so hidden fields keep no stale numbers.
    body->addSwitch(layout, QStringLiteral("Picado de hormigón"), r.get(&Dig::breaking), [find](bool on) {
        Dig *d = find();
        if (!d)
            return;
        d->breaking = on;
        if (!on) {
            // Without breaking there is nothing to restore.
            d->breakingMeters = 0;
            d->restored = false;
            d->restoredMeters = 0;
        }
    });
    QWidget *breakingMeters =
        body->addNumber(layout, QStringLiteral("Metros de picado"), r.get(&Dig::breakingMeters), r.set(&Dig::breakingMeters));
    body->showWhen(Form::rowOf(breakingMeters), breaking);

    QWidget *restoredSwitch =
        body->addSwitch(layout, QStringLiteral("¿Se ha realizado reposición?"), r.get(&Dig::restored), [find](bool on) {
            Dig *d = find();
            if (!d)
                return;
            d->restored = on;
            if (!on)
                d->restoredMeters = 0;
        });
    // This predicate hides the switch widget itself, whereas the number and drop-down fields are
    // hidden through their rows.
    body->showWhen(restoredSwitch, breaking);

    QBoxLayout *restoration = Form::sideBySide(layout);
    QWidget *restoredMeters = body->addNumber(restoration, QStringLiteral("Metros repuestos"), r.get(&Dig::restoredMeters),
                                            r.set(&Dig::restoredMeters));
    QWidget *restoredSurface = body->addDropDown(restoration, QStringLiteral("Acabado de reposición"),
                                           r.get(&Dig::restoredSurface), report_choices::surfaces,
                                           r.set(&Dig::restoredSurface));
    // Meters and finish are hidden together under the restored predicate, which in turn requires
    // breaking.
    body->showWhen(Form::rowOf(restoredMeters), restored);
    body->showWhen(Form::rowOf(restoredSurface), restored);
}

} // namespace zendrel
