/*
 * Holds the single installed Shell in a function-local static; current() asserts that one exists,
 * and install() swaps in a new one and hands back the previous one.
 */
#include "platform/shell/shell.h"

#include <cassert>

namespace zendrel {

namespace {
std::unique_ptr<Shell> &slot()
{
    static std::unique_ptr<Shell> s;
    return s;
}
} // namespace

Shell &Shell::current()
{
    assert(slot() && "no Shell installed");
    return *slot();
}

std::unique_ptr<Shell> Shell::install(std::unique_ptr<Shell> shell)
{
    auto previous = std::move(slot());
    slot() = std::move(shell);
    return previous;
}

} // namespace zendrel
