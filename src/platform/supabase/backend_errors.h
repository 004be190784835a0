#pragma once

#include "common/errors.h"
#include "platform/supabase/http_exchange.h"

namespace zendrel {

// Turn a failed answer of each service into the error the caller sees. Each keeps the server's
// code and status; the text is the server's message, or a Spanish one where the server's would
// mean nothing to a user.
BackendError postgrestError(const HttpResponse &response);
AuthError authError(const HttpResponse &response);
BackendError storageError(const HttpResponse &response);
BackendError functionError(const QString &name, const HttpResponse &response);

// True for an answer that refuses the request because the access token has expired.
bool isExpiredTokenAnswer(const HttpResponse &response);

} // namespace zendrel
