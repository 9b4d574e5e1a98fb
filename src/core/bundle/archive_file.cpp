/*
 * Checks the names entries may have and writes a whole archive to disk. The archive goes piece by
 * piece through one sink into a temporary file, and the first failure in opening, writing,
 * stopping or closing is carried along in a single outcome. Only while that outcome is still a
 * success does the temporary file take the target's place; otherwise it is removed.
 */
#include <algorithm>
#include <fstream>
#include <system_error>

#include "core/bundle/archive.h"
#include "core/service/file_replace.h"

namespace vorna {

bool isArchiveName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos)
        return false;
    size_t start = 0;
    // The loop also runs with start at the very end, so a/b/ is refused for its empty last step,
    // while a/b leaves with start at 4, past its size of 3.
    while (start <= name.size()) {
        const size_t end = std::min(name.find('/', start), name.size());
        const std::string_view step = name.substr(start, end - start);
        if (step.empty() || step == "." || step == "..")
            return false;
        start = end + 1;
    }
    return true;
}

Outcome writeArchiveFile(const std::filesystem::path& target, platform::ArchiveForm form,
                         const std::string& folder, const std::vector<ArchiveEntry>& entries,
                         std::stop_token stop) {
    namespace fs = std::filesystem;
    const fs::path temporary = temporaryPathBeside(target);
    // A new file of the user's alone (it holds the log and the service's answers), never one
    // that was there before; the archive then streams into it.
    if (Outcome made = platform::writeNewFile(temporary, {}, {.userOnly = true}); !made)
        return made;
    Outcome written;
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        if (!file)
            written = fail("open " + temporary.string() + ": cannot open the file");
        const ByteSink toFile = [&file, &temporary, &stop](std::string_view piece) -> Outcome {
            // A long archive (hundreds of MiB of log) stops between its pieces.
            if (stop.stop_requested())
                return fail("stopped", ErrorKind::Stopped);
            file.write(piece.data(), static_cast<std::streamsize>(piece.size()));
            if (!file)
                return fail("write " + temporary.string() + ": write error");
            return {};
        };
        if (written) {
            written = form == platform::ArchiveForm::Zip ? writeZip(folder, entries, toFile)
                                                         : writeTarGz(folder, entries, toFile);
        }
        file.close();
        // Buffered bytes may be written only at the close, so a full disk can show first here; an
        // earlier error is kept.
        if (written && !file)
            written = fail("close " + temporary.string() + ": write error");
    }
    // The stream is closed by now, since Windows may refuse to replace a file that is still open.
    if (written)
        written = platform::replaceFile(temporary, target);
    if (!written) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
    }
    return written;
}

}  // namespace vorna
