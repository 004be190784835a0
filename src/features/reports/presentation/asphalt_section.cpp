/*
 * Section "05" of the report form, editing the asphalt restorations of the host's report as a list
 * of entries. Each new entry gets a fresh id. Each entry shows location and surface drop-downs
 * side by side, the metres, an overwidth switch, and the overwidth metres, which are visible only
 * while the switch is on.
 */
#include "features/reports/presentation/asphalt_section.h"

#include "common/uuid.h"
#include "features/reports/presentation/report_choices.h"

#include <QBoxLayout>
#include <QLineEdit>

namespace zendrel {

AsphaltSection::AsphaltSection(ReportFormHost &host, QWidget *parent)
    : ListSection<AsphaltRestoration>(host, QStringLiteral("05"), QStringLiteral("Asfalto reposición"),
                                      QStringLiteral("Asfalto reposición"), parent)
{
}

QList<AsphaltRestoration> &AsphaltSection::entries() { return host().report().asphaltRestorations; }

AsphaltRestoration AsphaltSection::newEntry()
{
    AsphaltRestoration a;
    a.id = newUuid();
    return a;
}

void AsphaltSection::buildEntry(FormPart *body, QVBoxLayout *layout, const QString &id)
{
    using A = AsphaltRestoration;
    const EntryRef<A> r = ref(id);
    auto find = r.find;
    QBoxLayout *top = Form::sideBySide(layout);
    body->addDropDown(top, QStringLiteral("Ubicación"), r.get(&A::location), report_choices::locations, r.set(&A::location));
    body->addDropDown(top, QStringLiteral("Superficie"), r.get(&A::surface), report_choices::asphaltSurfaces, r.set(&A::surface));
    body->addNumber(layout, QStringLiteral("Metros realizados"), r.get(&A::meters), r.set(&A::meters));
    body->addSwitch(layout, QStringLiteral("Sobreancho"), r.get(&A::overwidth), [find](bool on) {
        if (A *a = find()) {
            a->overwidth = on;
            // Switching overwidth off also zeroes its metres, so a hidden value is not kept in the
            // entry.
            if (!on)
                a->overwidthMeters = 0;
        }
    });
    QWidget *extra = body->addNumber(layout, QStringLiteral("Metros de sobreancho"), r.get(&A::overwidthMeters),
                                   r.set(&A::overwidthMeters));
    body->showWhen(Form::rowOf(extra), [find] {
        const A *a = find();
        // The extra field is hidden when the entry can no longer be found.
        return a && a->overwidth;
    });
}

} // namespace zendrel
