// vorna: the desktop companion of the ZeroTier One service. It takes no arguments.
#include "app/application.h"

int main(int argc, char** argv) {
    vorna::processInit();
    static char fallbackName[] = "vorna";
    return vorna::runMain(argc > 0 && argv[0] != nullptr ? argv[0] : fallbackName);
}
