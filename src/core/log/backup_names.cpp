/*
 * Converts between a rotation moment and the file name that records it. backupPathFor writes the
 * stamp, and backupTimeOf strips everything around it and has parseStamp check and read it back.
 * Both directions take the prefix from prefixOf and share one stamp layout, so a change to either
 * must be made on both sides or existing backups are no longer recognised.
 */
#include "core/log/backup_names.h"

#include <cstdio>

namespace vorna {

namespace {

using namespace std::chrono;

// "2024-03-03T05-03-55.123"
constexpr size_t stampLength = 23;

// The stem drops the directory and the last extension: logs/log.log gives "log-".
std::string prefixOf(const std::filesystem::path& logFile) {
    return logFile.stem().string() + "-";
}

// Reads exactly `count` digits at text[at].
std::optional<int> digits(std::string_view text, size_t at, size_t count) {
    int value = 0;
    // There is no bounds check here; parseStamp has already fixed the length at 23, which covers
    // the positions it asks for.
    for (size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

std::optional<BackupTime> parseStamp(std::string_view stamp) {
    if (stamp.size() != stampLength)
        return std::nullopt;
    // Separators at their fixed places: YYYY-MM-DDTHH-MM-SS.mmm
    const std::pair<size_t, char> separators[] = {{4, '-'},  {7, '-'},  {10, 'T'},
                                                  {13, '-'}, {16, '-'}, {19, '.'}};
    for (const auto& [at, c] : separators) {
        if (stamp[at] != c)
            return std::nullopt;
    }
    const auto year = digits(stamp, 0, 4);
    const auto month = digits(stamp, 5, 2);
    const auto day = digits(stamp, 8, 2);
    const auto hour = digits(stamp, 11, 2);
    const auto minute = digits(stamp, 14, 2);
    const auto second = digits(stamp, 17, 2);
    const auto millis = digits(stamp, 20, 3);
    if (!year || !month || !day || !hour || !minute || !second || !millis)
        return std::nullopt;
    const year_month_day date{std::chrono::year(*year),
                              std::chrono::month(static_cast<unsigned>(*month)),
                              std::chrono::day(static_cast<unsigned>(*day))};
    // ok() refuses dates such as February 30 or month 13 but accepts year 0, hence the separate
    // test. A leap second written as 60 is refused too.
    if (*year < 1 || !date.ok() || *hour > 23 || *minute > 59 || *second > 59)
        return std::nullopt;
    // The day is converted to milliseconds before the time is added, so the sum is never held in
    // the system clock's finer unit.
    return BackupTime(sys_days(date)) + hours(*hour) + minutes(*minute) + seconds(*second) +
           milliseconds(*millis);
}

}  // namespace

std::filesystem::path backupPathFor(const std::filesystem::path& logFile,
                                    system_clock::time_point when) {
    // floor rounds towards the past, so a moment before 1970 also falls on its own day and leaves
    // a time of day that is not negative.
    const auto day = floor<days>(when);
    const year_month_day date(day);
    const hh_mm_ss time(floor<milliseconds>(when - day));
    char stamp[40];
    std::snprintf(
        stamp, sizeof stamp, "%04d-%02u-%02uT%02d-%02d-%02d.%03d", static_cast<int>(date.year()),
        static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
        static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
        static_cast<int>(time.seconds().count()), static_cast<int>(time.subseconds().count()));
    return logFile.parent_path() / (prefixOf(logFile) + stamp + logFile.extension().string());
}

std::optional<BackupTime> backupTimeOf(const std::filesystem::path& logFile,
                                       std::string_view fileName) {
    const std::string prefix = prefixOf(logFile);
    std::string extension = logFile.extension().string();
    if (fileName.ends_with(compressedSuffix)) {
        fileName.remove_suffix(compressedSuffix.size());
    }
    // The size test covers a name in which prefix and extension overlap; without it the length
    // computed below would wrap around.
    if (!fileName.starts_with(prefix) || !fileName.ends_with(extension) ||
        fileName.size() < prefix.size() + extension.size()) {
        return std::nullopt;
    }
    // For log.log, "log-2024-03-03T05-03-55.123.log" has 31 characters; less 4 for the prefix and
    // 4 for the extension, that leaves the 23 of the stamp.
    return parseStamp(
        fileName.substr(prefix.size(), fileName.size() - prefix.size() - extension.size()));
}

}  // namespace vorna
