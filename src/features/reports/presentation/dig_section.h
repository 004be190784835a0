#pragma once

#include "features/reports/presentation/entry_section.h"

namespace zendrel {

// "02 Zanjas y tramos" and "03 Cruces de calle": both lists hold Dig entries; a crossing is
// always at "Cruce" and has no location field.
class DigSection : public ListSection<Dig> {
    Q_OBJECT
public:
    enum class Kind { trenches, crossings };
    DigSection(ReportFormHost &host, Kind kind, QWidget *parent = nullptr);

protected:
    QList<Dig> &entries() override;
    Dig newEntry() override;
    void buildEntry(FormPart *body, QVBoxLayout *layout, const QString &id) override;

private:
    Kind m_kind;
};

} // namespace zendrel
