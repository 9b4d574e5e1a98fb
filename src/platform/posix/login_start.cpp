// Linux keeps no list of programs started at login apart from the autostart folder's files.
#include "platform/login_start.h"

namespace vorna::platform {

namespace {
std::unexpected<Error> none() {
    return fail("this system keeps no list of programs started at login");
}
}  // namespace

bool hasLoginStartList() {
    return false;
}

Result<std::optional<LoginStartEntry>> readLoginStart(std::string_view /*name*/) {
    return none();
}

Outcome writeLoginStart(std::string_view /*name*/, std::string_view /*command*/) {
    return none();
}

Outcome removeLoginStart(std::string_view /*name*/) {
    return none();
}

}  // namespace vorna::platform
