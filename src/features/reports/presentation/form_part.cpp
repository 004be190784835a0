/*
 * Every edit of the kit form is forwarded to the host's changed().
 */
#include "features/reports/presentation/form_part.h"

#include "features/reports/presentation/report_form_host.h"

namespace zendrel {

FormPart::FormPart(ReportFormHost &host, QWidget *parent) : Form(parent), m_host(host)
{
    connect(this, &Form::edited, this, [this] { m_host.changed(); });
}

} // namespace zendrel
