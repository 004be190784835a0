#pragma once

#include "features/reports/presentation/form_part.h"

#include <QCoro/QCoroTask>
#include <QStringList>

class QVBoxLayout;

namespace zendrel {

// "07 Otros trabajos y pruebas": free text and the report's photos and videos.
class OtherWorkSection : public FormPart {
    Q_OBJECT
public:
    explicit OtherWorkSection(ReportFormHost &host, QWidget *parent = nullptr);

private:
    void showMedia();
    QCoro::Task<> addMedia();

    QVBoxLayout *m_mediaLayout;
    // What the media rows were last drawn from; only to know when to draw them again.
    QStringList m_shownMedia;
};

} // namespace zendrel
