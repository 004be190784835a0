#pragma once

namespace zendrel {

struct AppTheme;

// Puts a theme on the whole application: the Fusion style (the same look on every system), the
// palette, the style sheet and a comfortable base font. Also declares English (United States) as
// the toolkit's only locale, so its own texts (standard buttons, date pickers) are in English
// while every text of the application is Spanish.
class AppStyle {
public:
    static void apply(const AppTheme &theme);
    static void declareLocale();
};

} // namespace zendrel
