// Start-up reading of the saved-networks file: the bytes become the file, then the loader reads
// and decodes it as the program does (the keys it prints go to /dev/null).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/service/config_loading.h"
#include "core/service/context.h"

namespace {

namespace fs = std::filesystem;

// The file's place, under a folder of this process's own; APPDATA points there.
fs::path savedFile() {
    static const fs::path file = [] {
        const fs::path root =
            fs::temp_directory_path() / ("vorna-fuzz-" + std::to_string(::getpid()));
        const fs::path roaming = root / "AppData" / "Roaming";
        fs::create_directories(roaming);
        fs::create_directories(root / "AppData" / "Local" / "ZeroTier");
        ::setenv("APPDATA", roaming.c_str(), 1);
        std::freopen("/dev/null", "w", stdout);
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(fs::temp_directory_path() / ("vorna-fuzz-" + std::to_string(::getpid())),
                           ignored);
        });
        return root / "AppData" / "Local" / "ZeroTier" / vorna::savedNetworksFileName;
    }();
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path file = savedFile();
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    vorna::ztSaves.clear();
    (void)vorna::ztLoadJson(vorna::savedNetworksFileName);
    return 0;
}
