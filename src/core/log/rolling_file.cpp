/*
 * Appends log lines to one file and moves it aside as a backup when it is full. write() does all
 * file work under lock_, opening the file on the first line and rotating through openNew(), which
 * renames the old file and creates the next. Pruning and compression run on the housekeeper's
 * thread; that pass reads only the constant options and the directory, so it never takes lock_ and
 * does not hold up writers.
 */
#include "core/log/rolling_file.h"

#include <algorithm>
#include <cerrno>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "core/directories.h"
#include "core/log/backup_names.h"
#include "core/log/gzip_file.h"

namespace vorna {

namespace fs = std::filesystem;

namespace {
// The log file stays where it was first meant to be, whatever the working directory does later.
RollingFileOptions anchored(RollingFileOptions options) {
    // If the absolute path cannot be worked out, the path stays as given.
    std::error_code ec;
    auto absolute = fs::absolute(options.path, ec);
    if (!ec)
        options.path = absolute.lexically_normal();
    return options;
}
}  // namespace

// options_ is declared before housekeeper_ and so is ready before a pass can be requested.
RollingFile::RollingFile(RollingFileOptions options)
    : options_(anchored(std::move(options))), housekeeper_([this] { housekeep(); }) {}

RollingFile::~RollingFile() {
    close();
}

void RollingFile::waitForHousekeeping() {
    housekeeper_.waitIdle();
}

void RollingFile::close() {
    file_.reset();
}

Outcome RollingFile::write(std::string_view line) {
    std::lock_guard guard(lock_);
    // Checked before the file is touched, so a line that can never fit does not cause a rotation.
    if (line.size() > options_.maxSize) {
        return fail("log line of " + std::to_string(line.size()) +
                    " bytes is longer than the log file's maximum of " +
                    std::to_string(options_.maxSize) + " bytes");
    }
    if (!file_) {
        if (auto opened = openExistingOrNew(line.size()); !opened)
            return opened;
    } else if (size_ + line.size() > options_.maxSize) {
        // With a maximum of 100 and 90 bytes written, a line of 10 still fits; one of 11 rotates
        // first.
        if (auto rotated = rotate(); !rotated)
            return rotated;
    }
    // Flushed line by line: every line reaches the file before the call returns.
    errno = 0;
    file_->write(line.data(), static_cast<std::streamsize>(line.size()));
    file_->flush();
    if (!*file_) {
        const std::string cause = errnoText(errno, "the file refused the line");
        // Without this the stream would stay in its failed state and refuse every later line. The
        // file stays open and size_ does not count the failed line.
        file_->clear();
        return fail("write " + options_.path.string() + ": " + cause);
    }
    size_ += line.size();
    return {};
}

Outcome RollingFile::openExistingOrNew(size_t lineLength) {
    // Asked for even without a rotation, so backups left by earlier runs are pruned and compressed
    // too.
    housekeeper_.request();
    std::error_code ec;
    const auto status = fs::status(options_.path, ec);
    if (ec || !fs::exists(status))
        return openNew();
    const auto size = fs::file_size(options_.path, ec);
    // Tighter than the test in write(): with a maximum of 100, an existing 90 bytes and a line of
    // 10 rotate here.
    if (!ec && size + lineLength >= options_.maxSize)
        return rotate();
    if (ec)
        return openNew();
    auto file = std::make_unique<std::ofstream>(options_.path, std::ios::binary | std::ios::app);
    if (!*file)
        return openNew();
    file_ = std::move(file);
    // Bytes from earlier runs count towards the maximum.
    size_ = size;
    return {};
}

Outcome RollingFile::openNew() {
    std::error_code ec;
    const fs::path directory = options_.path.parent_path();
    if (!directory.empty()) {
        ec = createDirectories(directory, fs::perms(0755));
        if (ec) {
            return fail("can't make directories for new logfile: " + directory.string() + ": " +
                        ec.message());
        }
    }
    auto permissions = fs::perms::owner_read | fs::perms::owner_write;
    const auto status = fs::status(options_.path, ec);
    if (!ec && fs::exists(status)) {
        // The new file takes over the mode of the one it replaces; with no predecessor, only the
        // owner may read and write it.
        permissions = status.permissions();
        const fs::path backup = backupPathFor(options_.path, options_.clock());
        fs::rename(options_.path, backup, ec);
        if (ec)
            return fail("can't rename log file: " + ec.message());
    }
    errno = 0;
    // The name is free now. Append mode even for a new file: every line goes to the file's end,
    // so a line another process adds (a second start of the program logs one) is never
    // overwritten by this one's next line.
    auto file = std::make_unique<std::ofstream>(options_.path, std::ios::binary | std::ios::app);
    if (!*file) {
        return fail("can't open new logfile: open " + options_.path.string() + ": " +
                    errnoText(errno, "cannot create the file"));
    }
    fs::permissions(options_.path, permissions, ec);
    file_ = std::move(file);
    size_ = 0;
    return {};
}

Outcome RollingFile::rotate() {
    // Closed before openNew() renames it, since Windows refuses to rename a file held open this
    // way. If openNew() then fails, file_ stays null and the next write() starts over from
    // opening.
    close();
    if (auto opened = openNew(); !opened)
        return opened;
    housekeeper_.request();
    return {};
}

void RollingFile::housekeep() const {
    runLogHousekeeping(options_);
}

// Keeps nothing between passes: each one lists the directory afresh, so work that failed or was
// dropped is picked up later. A maxBackups or maxAge of zero switches that limit off.
void runLogHousekeeping(const RollingFileOptions& options) {
    struct Backup {
        fs::path path;
        std::string name;
        BackupTime time;
    };
    std::vector<Backup> backups;
    std::error_code ec;
    const fs::path directory =
        options.path.parent_path().empty() ? fs::path(".") : options.path.parent_path();
    for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_directory(ec))
            continue;
        const std::string name = it->path().filename().string();
        if (const auto time = backupTimeOf(options.path, name)) {
            backups.push_back({it->path(), name, *time});
        }
    }
    // Newest first, so the count limit below drops the oldest.
    std::sort(backups.begin(), backups.end(),
              [](const Backup& a, const Backup& b) { return a.time > b.time; });

    std::vector<Backup> remove;
    if (options.maxBackups > 0 && options.maxBackups < backups.size()) {
        // A plain backup and its compressed form count as one.
        std::set<std::string> counted;
        std::vector<Backup> kept;
        for (auto& backup : backups) {
            std::string plain = backup.name;
            if (plain.ends_with(compressedSuffix))
                plain.resize(plain.size() - compressedSuffix.size());
            // The set grows only with a new plain name. With maxBackups 1, a newest backup present
            // in both forms keeps the count at 1 and both stay; the next older name makes it 2 and
            // is removed.
            counted.insert(plain);
            (counted.size() > options.maxBackups ? remove : kept).push_back(std::move(backup));
        }
        // Only survivors go on to the age check, so no backup is listed for removal twice.
        backups = std::move(kept);
    }
    if (options.maxAge.count() > 0) {
        // With a maxAge of 720 hours, a backup 721 hours old goes; one exactly at the cut-off
        // stays.
        const BackupTime cutoff =
            std::chrono::floor<std::chrono::milliseconds>(options.clock() - options.maxAge);
        std::vector<Backup> kept;
        for (auto& backup : backups) {
            (backup.time < cutoff ? remove : kept).push_back(std::move(backup));
        }
        backups = std::move(kept);
    }
    for (const auto& backup : remove)
        fs::remove(backup.path, ec);
    if (!options.compress)
        return;
    for (const auto& backup : backups) {
        // Only backups that passed both limits get here, so no compression is spent on files being
        // deleted.
        if (backup.name.ends_with(compressedSuffix))
            continue;
        fs::path target = backup.path;
        target += compressedSuffix;
        // Failures are left for the next pass.
        (void)gzipFile(backup.path, target);
    }
}

}  // namespace vorna
