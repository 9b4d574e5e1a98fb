/*
 * Gathers a report, build and path facts, logs, the service's local.conf and its answers into one
 * archive for diagnosis. Small texts are read and redacted up front and held in memory; log
 * entries carry a path and a size, and are read, unpacked and redacted while the archive is being
 * written. What cannot be read during gathering becomes a line in a notes entry rather than a
 * failure. Sizes are announced before the bytes, so log content runs through a chain that masks
 * without changing the length and then cuts or fills to the size.
 */
#include "core/bundle/support_bundle.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>
#include <system_error>

#include "core/app_version.h"
#include "core/build_settings.h"
#include "core/bundle/archive.h"
#include "core/bundle/redactor.h"
#include "core/layout/program_layout.h"
#include "core/log/backup_names.h"
#include "core/service/context.h"
#include "core/service/local_api.h"
#include "core/whole_file.h"

namespace vorna {

namespace {

namespace fs = std::filesystem;

// Far above the log's own limit (100 MiB a file): a file is never refused for its size.
constexpr uint64_t logReadLimit = 1ull << 40;

// An entry whose bytes are known now.
ArchiveEntry textEntry(std::string name, std::string text, std::time_t modified) {
    // Copies of the entry share this one text, since copying a std::function copies what its
    // lambda captured. The size is taken from held because text has been moved from.
    auto held = std::make_shared<const std::string>(std::move(text));
    ArchiveEntry entry;
    entry.name = std::move(name);
    entry.size = held->size();
    entry.modified = modified;
    entry.content = [held](const ByteSink& sink) { return sink(*held); };
    return entry;
}

// Passes exactly size bytes on: more is cut, a shortfall (the log rotated meanwhile) filled
// with line ends.
class Exactly {
  public:
    Exactly(uint64_t size, const ByteSink& out) : left_(size), out_(out) {}
    Outcome write(std::string_view piece) {
        // With 10 bytes left, a piece of 25 passes on its first 10. Later pieces are dropped with
        // success, so the reader runs on to the end of the file without an error.
        piece = piece.substr(0, static_cast<size_t>(std::min<uint64_t>(piece.size(), left_)));
        left_ -= piece.size();
        return piece.empty() ? Outcome{} : out_(piece);
    }
    Outcome fill() {
        const std::string lineEnds(4096, '\n');
        // write lowers left_, which ends the loop: 5000 missing bytes go out as 4096 and then 904.
        while (left_ > 0) {
            if (Outcome done = write(std::string_view(lineEnds).substr(
                    0, static_cast<size_t>(std::min<uint64_t>(left_, lineEnds.size()))));
                !done)
                return done;
        }
        return {};
    }

  private:
    uint64_t left_;
    const ByteSink& out_;
};

// Reads the file, unpacked when gzip is set, handing each piece to sink.
Outcome readLogFile(const fs::path& path, bool gzip, const ByteSink& sink) {
    if (!gzip)
        return platform::readRegularFile(path, logReadLimit, sink);
    InflateStream unpack(DeflateWrapper::Gzip, sink);
    Outcome read = platform::readRegularFile(
        path, logReadLimit, [&unpack](std::string_view piece) { return unpack.write(piece); });
    if (!read)
        return read;
    // Reached only after a complete read, so a read error is reported as itself and not as a
    // cut-off gzip stream.
    return unpack.finish();
}

// The log file or one of its backups, as text under log/; none when it cannot be read now
// (the note says why).
std::optional<ArchiveEntry> logEntry(const fs::path& path, std::time_t modified,
                                     const std::vector<std::string>& secrets,
                                     std::vector<std::string>& notes) {
    const std::string fileName = path.filename().string();
    const bool gzip = fileName.ends_with(compressedSuffix);
    uint64_t size = 0;
    if (gzip) {
        // Unpacked once to learn the size the archive announces before the bytes.
        Outcome counted = readLogFile(path, true, [&size](std::string_view piece) {
            size += piece.size();
            return Outcome{};
        });
        if (!counted) {
            notes.push_back(fileName + ": " + counted.error().text);
            return std::nullopt;
        }
    } else {
        std::error_code error;
        // The log may still grow after this; the size taken here stays the entry's size.
        size = fs::file_size(path, error);
        if (error) {
            notes.push_back(fileName + ": " + error.message());
            return std::nullopt;
        }
    }
    ArchiveEntry entry;
    // The name loses the compressed suffix because the entry holds the unpacked text.
    entry.name =
        "log/" + fileName.substr(0, fileName.size() - (gzip ? compressedSuffix.size() : 0));
    entry.size = size;
    entry.modified = modified;
    // Runs later, while the archive is written, so it owns copies of the path and the secrets.
    // Bytes go from the file through masked into exactly and on to sink; masking comes before
    // cutting, so a secret lying across the cut can still be recognised. With 1000 bytes
    // announced, a file that now gives 1200 loses the last 200, and one that gives 900 gets 100
    // line ends.
    entry.content = [path, gzip, size, secrets](const ByteSink& sink) -> Outcome {
        Exactly exactly(size, sink);
        Redactor masked(secrets,
                        [&exactly](std::string_view piece) { return exactly.write(piece); });
        Outcome read = readLogFile(
            path, gzip, [&masked](std::string_view piece) { return masked.write(piece); });
        // finish has to come before fill: it hands over the tail held back for masking, which
        // would be cut off once line ends had used up the size. The first error is the one kept.
        if (Outcome rest = masked.finish(); read && !rest)
            read = rest;
        // A file that changed on the way still gives its announced size; the archive stays
        // whole.
        if (Outcome filled = exactly.fill(); read && !filled)
            read = filled;
        return read;
    };
    return entry;
}

// The log file, then its backups from the oldest.
std::vector<fs::path> logFiles(const fs::path& logFile) {
    std::vector<std::pair<BackupTime, fs::path>> backups;
    std::error_code error;
    // When the folder cannot be opened, the iterator starts at its end and there are simply no
    // backups.
    for (const fs::directory_entry& file : fs::directory_iterator(logFile.parent_path(), error)) {
        if (std::optional<BackupTime> when = backupTimeOf(logFile, file.path().filename().string()))
            backups.emplace_back(*when, file.path());
    }
    // Pairs compare by time first and then by path, so backups of the same time have a fixed order
    // too.
    std::ranges::sort(backups);
    std::vector<fs::path> files;
    // The log stands first whenever it exists; writeSupportBundle looks at the front element to
    // tell whether it is missing.
    if (fs::is_regular_file(logFile, error))
        files.push_back(logFile);
    for (auto& [when, path] : backups)
        files.push_back(std::move(path));
    return files;
}

std::string redactedText(std::string_view text, const std::vector<std::string>& secrets) {
    std::string out;
    out.reserve(text.size());
    // The sink only appends and reports success, so the outcomes of write and finish can be
    // dropped; finish is still needed for the held-back end.
    Redactor masked(secrets, [&out](std::string_view piece) {
        out.append(piece);
        return Outcome{};
    });
    (void)masked.write(text);
    (void)masked.finish();
    return out;
}

std::string localStamp(std::time_t moment, const char* format) {
    const std::tm local = platform::localTime(moment).calendar;
    // Enough for the formats used here, which give 19 and 15 characters; strftime leaves the
    // contents unspecified when the text does not fit.
    char text[64];
    std::strftime(text, sizeof text, format, &local);
    return text;
}

std::string versionText(const SupportBundleInputs& inputs, std::time_t made) {
    const ProgramLayout& layout = programLayout();
    std::string text = std::string("VORNA ") + appVersion + "\n";
    text += "bundle made: " + localStamp(made, "%Y-%m-%d %H:%M:%S") + "\n";
    text +=
        std::string("files: ") +
        (layout.files == FilesPlace::WorkingDirectory ? "working directory" : "user state folder") +
        "\n";
    text += std::string("self-update: ") + (layout.selfUpdate ? "on" : "off") + "\n";
    text += std::string("planet URL: ") + build::planetURL + "\n";
    text += std::string("update base URL: ") + build::updateBaseURL + "\n";
    const std::string_view key = build::updatePublicKeyHex;
    text += "update public key: " + (key.empty() ? std::string("none") : std::string(key)) + "\n";
    text += std::string("libraries loaded by name: ") + build::curlLibraryName + ", " +
            build::cryptoLibraryName + "\n";
    // The built-in token is a secret like any other: only whether there is one.
    text += std::string("fallback token: ") +
            (std::string_view(build::fallbackToken).empty() ? "none" : "set") + "\n";
    std::error_code ignored;
    // An absolute path tells the reader where the log is without knowing the working directory; on
    // an error the path comes out empty.
    text += "log file: " + fs::absolute(inputs.logFile, ignored).string() + "\n";
    text += "service home: " + inputs.serviceHome.string() + "\n";
    for (const std::string& line : inputs.aboutLines)
        text += line + "\n";
    return text;
}

}  // namespace

std::vector<std::pair<std::string, Result<std::string>>> currentServiceAnswers() {
    // A failed request stays in the list as its error, which writeSupportBundle turns into a note
    // under the same name.
    std::vector<std::pair<std::string, Result<std::string>>> answers;
    answers.emplace_back("status.json", ztAnswerBody(ReqStatus));
    answers.emplace_back("network.json", ztAnswerBody(ReqNetworks));
    answers.emplace_back("peer.json", ztAnswerBody(ReqPeers));
    return answers;
}

std::vector<std::string> bundleSecrets() {
    // The built-in token may be unset; Redactor skips an empty secret, which would otherwise match
    // at every position.
    return {ztCtrlInfo.token(), build::fallbackToken};
}

std::string supportBundleName(std::chrono::system_clock::time_point now) {
    // Also the folder name inside the archive. It is local time to the second, so two bundles made
    // within one second get the same name.
    return "vorna-diagnostics-" +
           localStamp(std::chrono::system_clock::to_time_t(now), "%Y%m%d-%H%M%S");
}

Outcome writeSupportBundle(const fs::path& target, platform::ArchiveForm form,
                           const SupportBundleInputs& inputs) {
    const std::time_t made = std::chrono::system_clock::to_time_t(inputs.now);
    const std::vector<std::string>& secrets = inputs.secrets;
    std::vector<std::string> notes;
    std::vector<ArchiveEntry> entries;
    entries.push_back(textEntry("report.txt", redactedText(inputs.report, secrets), made));
    // The whole text is redacted, since it includes aboutLines, which come from the caller.
    entries.push_back(
        textEntry("version.txt", redactedText(versionText(inputs, made), secrets), made));
    const std::vector<fs::path> logs = logFiles(inputs.logFile);
    if (logs.empty() || logs.front() != inputs.logFile)
        notes.push_back("no log file at " + inputs.logFile.string());
    for (const fs::path& file : logs) {
        if (std::optional<ArchiveEntry> entry = logEntry(file, made, secrets, notes))
            entries.push_back(std::move(*entry));
    }

    // local.conf by its name alone: the folder also holds authtoken.secret and
    // identity.secret, which are never read here.
    const fs::path localConf = inputs.serviceHome / "local.conf";
    if (Result<std::string> conf = readWholeFile(localConf, documentFileLimit))
        entries.push_back(textEntry("service/local.conf", redactedText(*conf, secrets), made));
    else
        notes.push_back("local.conf: " + conf.error().text);
    for (const auto& [name, answer] : inputs.answers) {
        if (answer)
            entries.push_back(textEntry("service/" + name, redactedText(*answer, secrets), made));
        else
            notes.push_back(name + ": " + answer.error().text);
    }
    // Comes last because the steps above may each add a note. The notes are complete before the
    // archive is written, so trouble met while a log is streamed is not listed in them.
    if (!notes.empty()) {
        std::string text = "What this bundle could not hold:\n";
        for (const std::string& note : notes)
            text += "- " + note + "\n";
        entries.push_back(textEntry("notes.txt", redactedText(text, secrets), made));
    }
    return writeArchiveFile(target, form, supportBundleName(inputs.now), entries, inputs.stop);
}

}  // namespace vorna
