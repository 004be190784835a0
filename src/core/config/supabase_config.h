#pragma once

#include <QString>

namespace zendrel {

// The backend configuration fixed when the application was built.
struct SupabaseConfig {
    static constexpr const char *publishableKeyPrefix = "sb_publishable_";

    static QString url();
    static QString publishableKey();
    static QString loginEmailDomain();
    // A development build's extra certificate authority (the local stack's); empty in release.
    static QString extraCaFile();

    // True exactly when the URL begins with "https://" and the key with the publishable-key
    // prefix; plain, case-sensitive prefix tests.
    static bool isConfigured();
    static bool isConfigured(const QString &url, const QString &key);
};

} // namespace zendrel
