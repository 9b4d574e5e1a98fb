#pragma once
// Where the program keeps its own files, and whether it replaces itself with signed updates.
//
// The program in its build folder works in the directory it was started in: "./logs/log.log",
// and the previous self-update's backup beside it. An installed program is started from the
// application menu with the home folder (or "/") as its working directory, so it keeps its log
// in the user's state folder and looks for a backup only beside its own executable, where it
// may write there. Which of the two a program is, is fixed when its executable is built: main()
// sets it once, before any other thread starts.
#include <filesystem>
#include <optional>

namespace vorna {

// The build folder's program's log file, relative to the directory it was started in.
inline constexpr const char* logFilePath = "./logs/log.log";

enum class FilesPlace {
    WorkingDirectory,  // the build folder's program
    UserState,         // an installed program: platform::programStateDir()
};

struct ProgramLayout {
    FilesPlace files = FilesPlace::WorkingDirectory;
    // Off where something else updates the program: a package manager, say.
    bool selfUpdate = true;
};

void setProgramLayout(const ProgramLayout& layout);
const ProgramLayout& programLayout();

// The log file: "./logs/log.log", or <program state folder>/logs/log.log ($XDG_STATE_HOME/vorna/
// logs/log.log, %LOCALAPPDATA%\VORNA\logs\log.log).
std::filesystem::path logFilePathFor(const ProgramLayout& layout);

// The folder in which the previous self-update's backup is looked for: ".", or the executable's
// folder when this user may write it; none otherwise (nothing to clean up, nothing to try).
std::optional<std::filesystem::path> buildBackupFolderFor(const ProgramLayout& layout);

}  // namespace vorna
