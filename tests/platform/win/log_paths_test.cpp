// The rolling log file, its gzip backups and their housekeeping in Windows folders: drive
// letters, backslashes, forward slashes, blanks and names outside ASCII.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <set>

#include "core/log/rolling_file.h"
#include "support/temp_dir.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string gunzip(const fs::path& path) {
    // gzopen_w takes the wide path, so a folder with Han letters opens whatever the code page is.
    gzFile in = gzopen_w(path.c_str(), "rb");
    if (in == nullptr)
        return "<cannot open>";
    std::string text;
    char buffer[4096];
    int got;
    // gzread gives 0 at the end and a negative number on an error. Both end the loop, so damaged
    // data shows up as a text that differs from the expected one.
    while ((got = gzread(in, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(got));
    gzclose(in);
    return text;
}

// A directory lists its entries in no fixed order. The set makes the comparison independent of it
// and shows missing and surplus files alike.
std::set<fs::path> namesIn(const fs::path& dir) {
    std::set<fs::path> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.insert(entry.path().filename());
    return names;
}

std::chrono::system_clock::time_point at(int day, int hour) {
    using namespace std::chrono;
    // The moment is in UTC: at(3, 5) is 2024-03-03 05:00.
    return sys_days(year(2024) / March / day) + hours(hour);
}

class LogInWindowsFolders : public ::testing::TestWithParam<const wchar_t*> {
  protected:
    test::TempDir dir;
};

TEST_P(LogInWindowsFolders, RotatesCompressesAndPrunes) {
    // The folder as the program would be given it: absolute, in the form of the parameter.
    std::wstring base = dir.path().native();
    // Only the parameter with forward slashes turns the temporary folder's own backslashes around,
    // so that the whole path is written one way.
    if (std::wstring(GetParam()).find(L'/') != std::wstring::npos)
        std::replace(base.begin(), base.end(), L'\\', L'/');
    // The strings are joined before the path is made. The parameter starts with a separator, so
    // the path operator / would drop the temporary folder and keep only its drive.
    const fs::path logs = fs::path(base + GetParam());
    ASSERT_TRUE(logs.has_root_name()) << logs;

    auto now = at(3, 5);
    RollingFileOptions options;
    options.path = logs / L"log.log";
    options.maxSize = 100;
    options.maxBackups = 2;
    // The clock reads now by reference, so the loop below sets the log's time by assigning to it.
    options.clock = [&now] { return now; };
    {
        RollingFile file(options);
        const std::string line(60, 'x');
        for (int hour = 0; hour < 4; ++hour) {
            now = at(3, 5 + hour);
            ASSERT_TRUE(file.write(line + std::to_string(hour) + "\n"));
        }
        // Compressing and pruning need not be finished when write returns. Without this wait the
        // folder could be listed too early.
        file.waitForHousekeeping();
    }

    // Three rotations, named by their moments; the oldest pruned, the two newest compressed.
    EXPECT_EQ(namesIn(logs), (std::set<fs::path>{L"log.log", L"log-2024-03-03T07-00-00.000.log.gz",
                                                 L"log-2024-03-03T08-00-00.000.log.gz"}));
    EXPECT_EQ(test::readFile(logs / L"log.log"), std::string(60, 'x') + "3\n");
    EXPECT_EQ(gunzip(logs / L"log-2024-03-03T07-00-00.000.log.gz"), std::string(60, 'x') + "1\n");
    EXPECT_EQ(gunzip(logs / L"log-2024-03-03T08-00-00.000.log.gz"), std::string(60, 'x') + "2\n");
}

std::string folderName(const ::testing::TestParamInfo<const wchar_t*>& info) {
    // These names go by index and must stay in the order of the values below.
    static const char* const names[] = {"Backslashes", "BlankAndHan", "ForwardSlashes"};
    return names[info.index];
}

INSTANTIATE_TEST_SUITE_P(Folders, LogInWindowsFolders,
                         ::testing::Values(L"\\logs", L"\\\u65E5\u5FD7 folder\\logs",
                                           L"/forward/slashes/logs"),
                         folderName);

}  // namespace
}  // namespace vorna
