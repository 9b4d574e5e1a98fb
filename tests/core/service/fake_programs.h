#pragma once
// Small shell scripts standing in for system commands, put first on PATH by the tests.
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "support/eventually.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace vorna::test {

// A /bin/sh script named name in directory, executable.
inline std::filesystem::path writeScript(const std::filesystem::path& directory,
                                         const std::string& name, const std::string& body) {
    const auto path = directory / name;
    writeFile(path, "#!/bin/sh\n" + body);
    ::chmod(path.c_str(), 0755);
    return path;
}

}  // namespace vorna::test
