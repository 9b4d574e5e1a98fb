#include "core/maintenance/remove_files_with_suffix.h"

#include <algorithm>
#include <string>
#include <system_error>
#include <vector>

#include "core/layout/program_layout.h"
#include "platform/platform.h"

namespace vorna {

namespace fs = std::filesystem;

namespace {

Result<std::vector<std::string>> sortedNames(const fs::path& directory) {
    std::error_code failure;
    fs::directory_iterator entries(directory, failure);
    if (failure)
        return fail("open " + directory.string() + ": " + failure.message());
    std::vector<std::string> names;
    // A failed increment turns the iterator into the end one, so the loop stops and the error is
    // seen after it.
    for (const fs::directory_iterator end; entries != end; entries.increment(failure)) {
        names.push_back(entries->path().filename().string());
    }
    if (failure)
        return fail("read " + directory.string() + ": " + failure.message());
    std::sort(names.begin(), names.end());
    return names;
}

std::error_code removeEntry(const fs::path& entry) {
    std::error_code failure;
    // A read-only mark would keep the file where the system honours it for deletion.
    const auto status = fs::symlink_status(entry, failure);
    // symlink_status does not follow links, so a link is no regular file here and its target's
    // permissions stay as they are.
    if (!failure && fs::is_regular_file(status) &&
        (status.permissions() & fs::perms::owner_write) == fs::perms::none) {
        fs::permissions(entry, fs::perms::owner_write, fs::perm_options::add, failure);
    }
    // Trouble with the status or the permissions is dropped: the deletion alone decides the
    // result.
    failure.clear();
    // remove gives false without an error when the entry is already gone; that becomes an error so
    // it is not printed as deleted.
    if (!fs::remove(entry, failure) && !failure) {
        failure = std::make_error_code(std::errc::no_such_file_or_directory);
    }
    return failure;
}

}  // namespace

void removeFilesWithSuffix(const fs::path& directory, std::string_view suffix,
                           std::ostream& console) {
    if (suffix.empty())
        return;  // every name would match
    const auto names = sortedNames(directory);
    if (!names) {
        console << "无法读取目录 " << directory.string() << ": " << names.error().text << std::endl;
        return;
    }
    for (const std::string& name : *names) {
        if (!std::string_view(name).ends_with(suffix))
            continue;
        if (const std::error_code failure = removeEntry(directory / name); failure) {
            console << "无法删除文件 " << name << " : " << failure.message() << std::endl;
        } else {
            console << "成功删除文件 " << name << std::endl;
        }
    }
}

void removePreviousBuildBackup(std::ostream& console) {
    const auto executable = platform::executablePath();
    if (!executable) {
        console << "获取程序路径失败: " << executable.error().text << std::endl;
        return;
    }
    // An installed program's folder is usually not the user's: nothing to look for there.
    const auto folder = buildBackupFolderFor(programLayout());
    if (!folder)
        return;
    // For an executable named mirel.exe the suffix is "mirel.exe.bk", the name the update check
    // gives the build it replaces.
    removeFilesWithSuffix(*folder, executable->filename().string() + ".bk", console);
}

}  // namespace vorna
