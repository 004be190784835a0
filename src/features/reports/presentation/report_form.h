#pragma once

#include <QWidget>

namespace zendrel {

class DaySection;
class EntrySection;
class FormPart;
class OtherWorkSection;
class ReportFormHost;
class SummaryCard;

// The whole form of one report: section 01, sections 02 to 08 on working days, and the summary.
// Built for one report; the editor builds a new one when it opens another report.
class ReportForm : public QWidget {
    Q_OBJECT
public:
    explicit ReportForm(ReportFormHost &host, QWidget *parent = nullptr);

    // Brings every part in line with the report after an edit.
    void refresh();

    DaySection *daySection() const { return m_day; }
    // "02", "03", "04", "05", "06" or "08"; null for any other.
    EntrySection *entrySection(const QString &number) const;
    OtherWorkSection *otherWork() const { return m_other; }
    SummaryCard *summary() const { return m_summary; }
    // Sections 02 to 08, hidden on a rain or holiday day.
    QWidget *workSections() const { return m_work; }

private:
    ReportFormHost &m_host;
    DaySection *m_day;
    QWidget *m_work;
    QList<EntrySection *> m_entrySections;
    OtherWorkSection *m_other;
    SummaryCard *m_summary;
};

} // namespace zendrel
