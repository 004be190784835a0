#pragma once

#include <QCoro/QCoroTask>

namespace zendrel {

// Sign-in, the signed-in user's profile and sign-out over the backend client.
class AuthService {
public:
    virtual ~AuthService() = default;
    // Clears the cached profile, then ends the session; the access gate follows.
    virtual QCoro::Task<> signOut() = 0;
};

} // namespace zendrel
