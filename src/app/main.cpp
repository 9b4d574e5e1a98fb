// vorna: the desktop companion of the ZeroTier One service. It takes no arguments; only the
// copy of itself that it starts with the administrator's rights on Windows is given some.
#include "app/runtime/application.h"
#include "app/start_layout.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
    // The administrator's helper acts and ends before anything else starts.
    if (const auto helped = vorna::platform::runAdministratorAction(argc, argv))
        return *helped;
    vorna::platform::useStarterConsole();
    vorna::setProgramLayout(vorna::startLayout);
    static char fallbackName[] = "vorna";
    return vorna::startProgram(argc > 0 && argv[0] != nullptr ? argv[0] : fallbackName);
}
