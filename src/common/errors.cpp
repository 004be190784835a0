/*
 * Turns any exception into the text a screen shows: an AppError's own message, otherwise what()
 * read as UTF-8, and a fixed fallback for a null pointer or an exception not derived from
 * std::exception.
 */
#include "common/errors.h"

namespace zendrel {

QString errorText(const std::exception &e)
{
    if (auto app = dynamic_cast<const AppError *>(&e))
        return app->message();
    return QString::fromUtf8(e.what());
}

QString errorText(std::exception_ptr e)
{
    try {
        if (e)
            std::rethrow_exception(e);
    } catch (const std::exception &ex) {
        return errorText(ex);
    } catch (...) {
        return QStringLiteral("Error desconocido");
    }
    return QStringLiteral("Error desconocido");
}

} // namespace zendrel
