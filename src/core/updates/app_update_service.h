#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace zendrel {

// A newer published build of the application.
struct UpdateOffer {
    QString versionName;
    // Nothing when the backend's notes are null (the dialog then says so in its own words).
    std::optional<QString> notes;
    QString downloadUrl;
    bool mandatory = false;
};

// Asks the backend whether a newer build is published. The screen that asked shows the offer.
class AppUpdateService {
public:
    virtual ~AppUpdateService() = default;
    // Nothing when the running build is the newest; raises nothing (failures are recorded).
    virtual QCoro::Task<std::optional<UpdateOffer>> check() = 0;
};

} // namespace zendrel
