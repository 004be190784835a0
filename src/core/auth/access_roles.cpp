/*
 * Converts roles to their stored names and Spanish labels, and back. Each switch falls through to
 * the worker value after its cases.
 */
#include "core/auth/access_roles.h"

namespace zendrel {

QString appRoleName(AppRole role)
{
    switch (role) {
    case AppRole::administrator:
        return QStringLiteral("administrator");
    case AppRole::office:
        return QStringLiteral("office");
    case AppRole::worker:
        break;
    }
    return QStringLiteral("worker");
}

QString appRoleLabel(AppRole role)
{
    switch (role) {
    case AppRole::administrator:
        return QStringLiteral("Administrador");
    case AppRole::office:
        return QStringLiteral("Oficina");
    case AppRole::worker:
        break;
    }
    return QStringLiteral("Trabajador");
}

AppRole appRoleFromName(const std::optional<QString> &name)
{
    if (!name)
        return AppRole::worker;
    // Matching compares against each stored name, so it is exact and case-sensitive: "Office"
    // reads as a worker.
    for (AppRole role : {AppRole::administrator, AppRole::office, AppRole::worker}) {
        if (*name == appRoleName(role))
            return role;
    }
    return AppRole::worker;
}

} // namespace zendrel
