#pragma once
// The start-up clean-up: removing the backup that the previous build left after a self-update.
#include <filesystem>
#include <iostream>
#include <string_view>

namespace vorna {

// Removes every entry of directory whose name ends with suffix (case-sensitive), in name
// order: a file even when it is read-only, a directory only when it is empty. Prints
// "成功删除文件 <name>" or "无法删除文件 <name> : <error>" for each, and one line when the
// directory cannot be listed.
void removeFilesWithSuffix(const std::filesystem::path& directory, std::string_view suffix,
                           std::ostream& console = std::cout);

// The start-up call: removes "<executable file name>.bk" from the folder the program's layout
// names (buildBackupFolderFor).
void removePreviousBuildBackup(std::ostream& console = std::cout);

}  // namespace vorna
