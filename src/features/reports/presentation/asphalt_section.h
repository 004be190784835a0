/*
 * Declares the asphalt restoration section, a ListSection that supplies its list of entries, how a
 * new entry starts and the fields of each.
 */
#pragma once

#include "features/reports/presentation/entry_section.h"

namespace zendrel {

// "05 Asfalto reposición".
class AsphaltSection : public ListSection<AsphaltRestoration> {
    Q_OBJECT
public:
    explicit AsphaltSection(ReportFormHost &host, QWidget *parent = nullptr);

protected:
    QList<AsphaltRestoration> &entries() override;
    AsphaltRestoration newEntry() override;
    void buildEntry(FormPart *body, QVBoxLayout *layout, const QString &id) override;
};

} // namespace zendrel
