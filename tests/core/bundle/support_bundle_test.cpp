/*
 * Builds a small tree of logs and service files, writes a support bundle from it in either archive
 * form, and reads the bundle back. The fixture makes the tree anew for each test, inputs()
 * describes it to writeSupportBundle, and written() returns the unpacked result. The tests then
 * check three things: what is included, that the secrets are absent, and that whatever could not
 * be read is named in notes.txt while the bundle is still written. Entry paths start with
 * supportBundleName of the same moment, so the tests compute that folder and do not spell it out.
 */
#include "core/bundle/support_bundle.h"

#include <gtest/gtest.h>

#include "archive_reader.h"
#include "core/compression/deflate_stream.h"
#include "support/temp_dir.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;

// 24 characters, so its mask is the 24 asterisks looked for below.
constexpr const char* serviceToken = "qf3v9x2k7m1p8r4t6w0yzabc";
// It is never passed in the secrets list. Its absence from the bundle therefore shows that
// identity.secret was left out, not that it was masked.
constexpr const char* secretKey =
    "4c0a8d9e7f16b2a3c5d4e6f708192a3b4c5d6e7f8091a2b3c4d5e6f708192a3b";

std::string gzipped(const std::string& text) {
    std::string out;
    DeflateStream gzip(DeflateWrapper::Gzip, [&out](std::string_view piece) {
        out.append(piece);
        return Outcome{};
    });
    EXPECT_TRUE(gzip.write(text));
    EXPECT_TRUE(gzip.finish());
    return out;
}

class SupportBundle : public ::testing::TestWithParam<platform::ArchiveForm> {
  protected:
    void SetUp() override {
        test::writeFile(dir_ / "logs/log.log", "2024-03-03 13:03:55\tINFO\tmain\tstarted\n");
        // A backup that once caught the token (it never should): it must still not leave.
        test::writeFile(
            dir_ / "logs/log-2024-03-03T05-03-55.123.log.gz",
            gzipped(std::string("older line\nGET /status?auth=") + serviceToken + "\n"));
        test::writeFile(dir_ / "logs/log-2024-03-01T05-03-55.123.log", "oldest line\n");
        // It lies among the logs but is not named like one, and the exact list of names below
        // leaves it out.
        test::writeFile(dir_ / "logs/notes-of-someone.txt", "not ours");
        test::writeFile(dir_ / "service/local.conf", "{\"settings\":{\"primaryPort\":9993}}");
        test::writeFile(dir_ / "service/authtoken.secret", serviceToken);
        // The public part followed by the key, so the public part occurs in both identity files.
        test::writeFile(dir_ / "service/identity.secret",
                        std::string("0460938977:0:ab61663f:") + secretKey);
        test::writeFile(dir_ / "service/identity.public", "0460938977:0:ab61663f");
    }

    SupportBundleInputs inputs() const {
        SupportBundleInputs in;
        in.report = "-------- 本地信息 --------\r\n本地编号: 0460938977\r\n";
        in.aboutLines = {"Qt 6.4.2", "system: Debian GNU/Linux 12"};
        in.logFile = dir_ / "logs/log.log";
        in.serviceHome = dir_ / "service";
        // Each answer is either a text or an error. The texts become files under service/, while
        // the error ends up as a line in notes.txt. The first one carries the token on purpose.
        in.answers = {{"status.json", std::string("{\"address\":\"0460938977\",\"token\":\"") +
                                          serviceToken + "\"}"},
                      {"network.json", std::string("[]")},
                      {"peer.json", fail("GET /peer: connection refused")}};
        // The empty secret must mask nothing.
        in.secrets = {serviceToken, ""};
        // A fixed moment, so repeated calls of inputs() lead to the same folder name within a
        // test.
        in.now = std::chrono::system_clock::from_time_t(1709471035);
        return in;
    }

    test::ReadArchive written(const SupportBundleInputs& in) {
        const fs::path target = dir_ / "out" / "bundle";
        fs::create_directories(target.parent_path());
        const Outcome done = writeSupportBundle(target, GetParam(), in);
        // error() may be read only when the write failed, hence the condition. EXPECT is used
        // because ASSERT cannot return from a function that has a result.
        EXPECT_TRUE(done) << (done ? "" : done.error().text);
        const std::string bytes = test::readFile(target);
        return GetParam() == platform::ArchiveForm::Zip ? test::readZip(bytes)
                                                        : test::readTarGz(bytes);
    }

    // The bundle goes to "out" inside it, apart from the logs and service folders being collected.
    test::TempDir dir_;
};

TEST_P(SupportBundle, HoldsTheReportLogsVersionSettingsAndAnswers) {
    const test::ReadArchive archive = written(inputs());
    ASSERT_EQ(archive.error, "");
    const std::string folder = supportBundleName(inputs().now) + "/";
    std::vector<std::string> names;
    // The files come from a std::map, so the names arrive sorted; the list below is in that order
    // and says nothing about the order in the archive.
    for (const auto& [name, content] : archive.files) {
        ASSERT_TRUE(name.starts_with(folder)) << name;
        names.push_back(name.substr(folder.size()));
    }
    // Comparing the full list also proves what is absent: the foreign notes file,
    // authtoken.secret, both identity files and peer.json, whose request failed. The compressed
    // backup appears without its .gz ending.
    EXPECT_EQ(names,
              (std::vector<std::string>{
                  "log/log-2024-03-01T05-03-55.123.log", "log/log-2024-03-03T05-03-55.123.log",
                  "log/log.log", "notes.txt", "report.txt", "service/local.conf",
                  "service/network.json", "service/status.json", "version.txt"}));
    // at() throws on a missing name, which fails the test.
    const auto file = [&](const std::string& name) { return archive.files.at(folder + name); };
    EXPECT_EQ(file("report.txt"), inputs().report);
    EXPECT_EQ(file("log/log.log"), "2024-03-03 13:03:55\tINFO\tmain\tstarted\n");
    EXPECT_EQ(file("log/log-2024-03-01T05-03-55.123.log"), "oldest line\n");
    // The compressed backup is unpacked, so it reads like the others.
    EXPECT_TRUE(file("log/log-2024-03-03T05-03-55.123.log").starts_with("older line\n"));
    EXPECT_EQ(file("service/local.conf"), "{\"settings\":{\"primaryPort\":9993}}");
    EXPECT_EQ(file("service/network.json"), "[]");
    EXPECT_EQ(file("notes.txt"),
              "What this bundle could not hold:\n- peer.json: GET /peer: connection refused\n");
    const std::string version = file("version.txt");
    EXPECT_TRUE(version.starts_with("VORNA v")) << version;
    // The line breaks on both sides demand whole lines for the first two. For the last three only
    // the label is fixed, since the value may differ between builds.
    for (const char* line : {"\nQt 6.4.2\n", "\nsystem: Debian GNU/Linux 12\n",
                             "\nfallback token: ", "\nplanet URL: ", "\nself-update: "})
        EXPECT_NE(version.find(line), std::string::npos) << line;
}

TEST_P(SupportBundle, HoldsNoSecretEvenWhereAFileOrAnAnswerHadOne) {
    const test::ReadArchive archive = written(inputs());
    ASSERT_EQ(archive.error, "");
    // Without this, the searches below would pass on an empty text.
    ASSERT_FALSE(archive.raw.empty());
    // Everything unpacked, headers and all.
    EXPECT_EQ(archive.raw.find(serviceToken), std::string::npos);
    EXPECT_EQ(archive.raw.find(secretKey), std::string::npos);
    // This piece stands in identity.public as well as in identity.secret, so it would betray
    // either file.
    EXPECT_EQ(archive.raw.find("ab61663f"), std::string::npos);  // nothing of identity.*
    for (const auto& [name, content] : archive.files) {
        EXPECT_EQ(content.find(serviceToken), std::string::npos) << name;
        EXPECT_FALSE(name.ends_with(".secret")) << name;
    }
    // Masked in place, the sizes kept.
    const std::string folder = supportBundleName(inputs().now) + "/";
    // Token and mask are both 24 characters long, so the JSON around the mask keeps its length.
    EXPECT_NE(archive.files.at(folder + "service/status.json").find(std::string(24, '*')),
              std::string::npos);
    // The token sat inside compressed data, so it can be masked only after inflating. The whole
    // text is compared to show that nothing around it changed.
    EXPECT_EQ(archive.files.at(folder + "log/log-2024-03-03T05-03-55.123.log"),
              "older line\nGET /status?auth=" + std::string(24, '*') + "\n");
}

TEST_P(SupportBundle, SaysWhatItCouldNotHold) {
    fs::remove(dir_ / "service/local.conf");
    fs::remove_all(dir_ / "logs");
    // The only log left has a backup's name but content that does not inflate, so one test covers
    // both the missing current log and an unreadable backup.
    test::writeFile(dir_ / "logs/log-2024-03-03T05-03-55.123.log.gz", "not gzip at all");
    SupportBundleInputs in = inputs();
    // With no answers, the notes can come only from the files.
    in.answers = {};
    const test::ReadArchive archive = written(in);
    // Missing sources must not make the bundle fail: the archive is complete and the gaps are
    // listed in it.
    ASSERT_EQ(archive.error, "");
    const std::string notes = archive.files.at(supportBundleName(in.now) + "/notes.txt");
    EXPECT_NE(notes.find("- no log file at "), std::string::npos) << notes;
    EXPECT_NE(notes.find("- log-2024-03-03T05-03-55.123.log.gz: inflate: "), std::string::npos)
        << notes;
    EXPECT_NE(notes.find("- local.conf: "), std::string::npos) << notes;
    // A file that could not be read is left out, not stored as an empty one.
    EXPECT_EQ(archive.files.count(supportBundleName(in.now) + "/service/local.conf"), 0u);
}

INSTANTIATE_TEST_SUITE_P(Forms, SupportBundle,
                         ::testing::Values(platform::ArchiveForm::TarGz,
                                           platform::ArchiveForm::Zip),
                         [](const auto& info) {
                             return info.param == platform::ArchiveForm::Zip ? "Zip" : "TarGz";
                         });

TEST(SupportBundleName, IsTheLocalTimeOfTheMoment) {
    const auto now = std::chrono::system_clock::now();
    const std::string name = supportBundleName(now);
    // The sample serves for its length alone. The digits depend on the clock and the time zone, so
    // only the start is compared.
    ASSERT_EQ(name.size(), std::string("vorna-diagnostics-20240303-130355").size()) << name;
    EXPECT_TRUE(name.starts_with("vorna-diagnostics-20")) << name;
}

}  // namespace
}  // namespace vorna
