// vorna: the desktop companion of the ZeroTier One service. It takes no arguments.
#include "app/runtime/application.h"
#include "app/start_layout.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
    vorna::platform::useStarterConsole();
    vorna::setProgramLayout(vorna::startLayout);
    static char fallbackName[] = "vorna";
    return vorna::startProgram(argc > 0 && argv[0] != nullptr ? argv[0] : fallbackName);
}
