// The archives as the system's own tools see them (Linux: tar and unzip).
#include <gtest/gtest.h>

#include <cstdio>

#include "archive_entries.h"
#include "core/bundle/archive.h"
#include "support/posix/command_output.h"
#include "support/temp_dir.h"

namespace vorna {
namespace {

using test::commandOutput;

using test::text;

// 5000 is not a multiple of 512, so the log also needs padding in the tar.
const std::vector<ArchiveEntry> entries = {text("report.txt", "网络状态: OK\r\n"),
                                           text("log/log.log", std::string(5000, 'L')),
                                           text("service/status.json", "{\"online\":true}")};

TEST(ArchiveTools, TarListsAndUnpacksTheTarGz) {
    test::TempDir dir;
    const auto target = dir / "bundle.tar.gz";
    ASSERT_TRUE(writeArchiveFile(target, platform::ArchiveForm::TarGz, "diag", entries));
    // tar lists in stored order: the top folder, then the entries as given. There are no items for
    // log/ and service/, so tar has to create those folders itself when unpacking.
    EXPECT_EQ(commandOutput("tar -tzf '" + target.string() + "'"),
              "diag/\ndiag/report.txt\ndiag/log/log.log\ndiag/service/status.json\n");
    // tar -C needs a folder that already exists.
    std::filesystem::create_directory(dir / "out");
    // "ok" is printed only when tar exits with success, so a failure shows as different output.
    EXPECT_EQ(commandOutput("tar -xzf '" + target.string() + "' -C '" + (dir / "out").string() +
                            "' && echo ok"),
              "ok\n");
    EXPECT_EQ(test::readFile(dir / "out/diag/report.txt"), "网络状态: OK\r\n");
    EXPECT_EQ(test::readFile(dir / "out/diag/log/log.log"), std::string(5000, 'L'));
}

TEST(ArchiveTools, UnzipTestsAndUnpacksTheZip) {
    // command -v prints nothing for an unknown command, which makes empty output the sign to skip.
    if (commandOutput("command -v unzip").empty())
        GTEST_SKIP() << "unzip is not installed";
    test::TempDir dir;
    const auto target = dir / "bundle.zip";
    ASSERT_TRUE(writeArchiveFile(target, platform::ArchiveForm::Zip, "diag", entries));
    // unzip -t inflates each entry and compares its CRC without writing files.
    const std::string tested = commandOutput("unzip -t '" + target.string() + "'");
    EXPECT_NE(tested.find("No errors detected"), std::string::npos) << tested;
    // -p prints the bare content, with no file names mixed in.
    EXPECT_EQ(commandOutput("unzip -p '" + target.string() + "' diag/service/status.json"),
              "{\"online\":true}");
}

}  // namespace
}  // namespace vorna
