/*
 * Holds the process-wide layout, and derives the log file and backup folder from the layout passed
 * in rather than from the stored one.
 */
#include "core/layout/program_layout.h"

#include "platform/platform.h"

namespace vorna {

namespace {
ProgramLayout& layoutStorage() {
    // Built with the defaults on first use. Access takes no lock, and programLayout returns a
    // reference to this object, so a later setProgramLayout shows through references already held.
    static ProgramLayout layout;
    return layout;
}
}  // namespace

void setProgramLayout(const ProgramLayout& layout) {
    layoutStorage() = layout;
}

const ProgramLayout& programLayout() {
    return layoutStorage();
}

std::filesystem::path logFilePathFor(const ProgramLayout& layout) {
    if (layout.files == FilesPlace::WorkingDirectory)
        return logFilePath;
    return platform::programStateDir() / "logs" / "log.log";
}

std::optional<std::filesystem::path> buildBackupFolderFor(const ProgramLayout& layout) {
    if (layout.files == FilesPlace::WorkingDirectory)
        return std::filesystem::path(".");
    const auto executable = platform::executablePath();
    if (!executable)
        return std::nullopt;
    std::filesystem::path folder = executable->parent_path();
    if (!platform::mayWrite(folder))
        return std::nullopt;
    return folder;
}

}  // namespace vorna
