// Environment variables, the file-creation mask and named pipes through the POSIX calls.
#include <stdlib.h>
#include <sys/stat.h>

#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace vorna::test {

void setEnvironmentVariable(const std::string& name, const std::string& value) {
    ::setenv(name.c_str(), value.c_str(), 1);
}

void unsetEnvironmentVariable(const std::string& name) {
    ::unsetenv(name.c_str());
}

mode_t exchangeUmask(mode_t mask) {
    return ::umask(mask);
}

bool makeNamedPipe(const std::filesystem::path& path) {
    return ::mkfifo(path.c_str(), 0644) == 0;
}

}  // namespace vorna::test
