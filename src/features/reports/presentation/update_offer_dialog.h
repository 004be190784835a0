#pragma once

#include "core/updates/app_update_service.h"

#include <QCoro/QCoroTask>

#include <memory>

class QWidget;

namespace zendrel {

class Shell;

// The offer of a newer build, over the screen `over`: "ACTUALIZAR" opens the download address
// and leaves the dialog open; "Más tarde" and a click outside close an optional offer, while a
// mandatory one cannot be closed at all and keeps the application behind it for this run.
// Completes when the dialog closes (or its screen goes).
QCoro::Task<> showUpdateOffer(QWidget *over, UpdateOffer offer, std::shared_ptr<Shell> shell);

} // namespace zendrel
