// Stands in for the program's executable in the self-update tests.
//
//   update_stand_in <update address> <public key hex>
//       does what the program does when the user asks for an update: the start-up clean-up,
//       then check, swap and restart (exit code 0), or exit code 3 when there was no update
//       and 4 when the restart failed;
//   update_stand_in
//       is a restarted build: the start-up clean-up, then "restarted.txt" in the working
//       directory, holding that directory.
#include <filesystem>
#include <fstream>
#include <iostream>

#include "core/maintenance/app_restart.h"
#include "core/maintenance/remove_files_with_suffix.h"
#include "core/maintenance/self_update.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    vorna::removePreviousBuildBackup();
    if (argc == 3) {
        const vorna::UpdateCheckResult result = vorna::checkUpdateAppWith({
            .executablePath = vorna::platform::executablePath,
            .replaceFile = vorna::platform::replaceFile,
            .startName = argv[0],
            .updateAddress = argv[1],
            .publicKeyHex = argv[2],
            .console = &std::cout,
        });
        if (!result.updated)
            return 3;
        vorna::appRestart(result.path, 0);
        return 4;
    }
    {
        std::ofstream mark("restarted.part");
        mark << fs::current_path().string() << '\n';
    }
    fs::rename("restarted.part", "restarted.txt");
    return 0;
}
