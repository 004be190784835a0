#pragma once

#include "ui/form.h"

namespace zendrel {

class ReportFormHost;

// A piece of the report form: a kit form over the current report, whose every edit runs the
// editor's changed().
class FormPart : public Form {
    Q_OBJECT
public:
    explicit FormPart(ReportFormHost &host, QWidget *parent = nullptr);

    ReportFormHost &host() const { return m_host; }

private:
    ReportFormHost &m_host;
};

} // namespace zendrel
