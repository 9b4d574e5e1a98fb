/*
 * Exercises ztUpdateJson, which rewrites one entry of a JSON file that lives under the folder
 * APPDATA leads to. Each test prepares the file on disk, calls the update and compares the bytes,
 * the folder listing, the permissions or the log with what is expected. Added entries come from
 * the shared ztCtrlInfo, which the fixture fills with one network before each test and resets
 * afterwards. The last test runs updates from several threads at once to show that each read,
 * change and write acts as one step.
 */
#include "core/service/saved_networks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/json/written_form.h"
#include "core/service/context.h"
#include "core/service/records_json.h"
#include "support/log_capture.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::writeFile;

constexpr const char* fileName = "saved_networks.json";
constexpr const char* joinedId = "8056c2e21c000001";

SZtNetwok joinedNetwork() {
    SZtNetwok network;
    network.Id = joinedId;
    network.Nwid = joinedId;
    network.Name = "lab <a&b>";
    network.Status = "OK";
    network.AssignedAddresses = {"10.147.17.5/24"};
    network.Mtu = 2800;
    return network;
}

std::string entryText(const SZtNetwok& network) {
    nlohmann::json entry;
    entry["id"] = network.Id;
    entry["name"] = network.Name;
    entry["settings"] = encodeNetwork(network);
    return writtenForm(entry);
}

// A home for the saved-networks file: APPDATA points into a temporary directory, so the file
// is <tmp>/AppData/Local/ZeroTier/saved_networks.json. The context lists one network.
class SavedNetworks : public ::testing::Test {
  protected:
    // Members are initialised before this body runs, so root_ is ready here. APPDATA names the
    // Roaming folder, and the file sits in its sibling Local, which is why both are created.
    SavedNetworks() {
        fs::create_directories(root_ / "AppData" / "Roaming");
        fs::create_directories(root_ / "AppData" / "Local" / "ZeroTier");
        env.set("APPDATA", (root_ / "AppData" / "Roaming").string());
        ztCtrlInfo.reset();
        ztCtrlInfo.setNetworks({joinedNetwork()});
    }
    // ztCtrlInfo outlives the fixture, so a network left in it would be seen by later tests in the
    // same process.
    ~SavedNetworks() override { ztCtrlInfo.reset(); }

    // Lets a test show that an update leaves no temporary or lock file beside the saved one. The
    // iterator gives names in no fixed order, so comparing the result with a list is dependable
    // only for a single name.
    std::vector<std::string> directoryListing() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(path_.parent_path())) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    // Declaration order matters: root_ is built from dir, and path_ from root_.
    test::TempDir dir;
    const fs::path root_ = dir.path();
    const fs::path path_ = root_ / "AppData" / "Local" / "ZeroTier" / fileName;
    test::ScopedEnv env;
    test::LogCapture log;
};

TEST_F(SavedNetworks, AddStoresTheCurrentRecordAndLogsTheWrittenContent) {
    writeFile(path_, "{}");
    ASSERT_TRUE(ztUpdateJson(fileName, joinedId, "Add"));

    const std::string want =
        std::string("{\"") + joinedId + "\":" + entryText(joinedNetwork()) + "}";
    EXPECT_EQ(readFile(path_), want);
    // Escapes in the name and inside the settings text.
    EXPECT_NE(want.find("\"name\":\"lab \\u003ca\\u0026b\\u003e\""), std::string::npos);
    EXPECT_NE(want.find("lab \\\\u003ca\\\\u0026b\\\\u003e"), std::string::npos);
    EXPECT_EQ(log.levelsAndMessages(), std::vector<std::string>{"INFO\t" + want});
    EXPECT_EQ(directoryListing(), std::vector<std::string>{fileName});
}

TEST_F(SavedNetworks, ChangesOnlyTheEntryOfTheId) {
    const std::string entry = entryText(joinedNetwork());
    struct Case {
        const char* name;
        std::string before;
        const char* id;
        const char* operation;
        std::string after;
    };
    // In the expected texts keys are sorted and blanks dropped, even for entries the update did
    // not touch. Adding replaces the old entry instead of merging, so "extra" disappears. A file
    // holding null takes an add like an empty object, but stays null after a delete.
    const Case cases[] = {
        {"add a network the service does not list", R"({"b":1})", "ffffffffffffffff", "Add",
         R"({"b":1,"ffffffffffffffff":{}})"},
        {"add replaces an entry whole", R"({"8056c2e21c000001":{"extra":true,"id":"old"}})",
         joinedId, "Add", std::string("{\"8056c2e21c000001\":") + entry + "}"},
        {"add to a file holding null", "null", joinedId, "Add",
         std::string("{\"8056c2e21c000001\":") + entry + "}"},
        {"delete keeps the others, in the written form",
         "{ \"z\" : {\"name\":\"<z>\", \"id\":\"z\"},\n  \"8056c2e21c000001\": {} , \"a\": [1, 2] "
         "}",
         joinedId, "Delete", R"({"a":[1,2],"z":{"id":"z","name":"\u003cz\u003e"}})"},
        {"delete of an id not in the file", R"({"y":{"id":"y"},  "x":null})", joinedId, "Delete",
         R"({"x":null,"y":{"id":"y"}})"},
        {"any other operation text removes", R"({"8056c2e21c000001":{},"k":2})", joinedId, "add",
         R"({"k":2})"},
        {"delete from a file holding null", " null ", joinedId, "Delete", "null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(path_, c.before);
        const auto done = ztUpdateJson(fileName, c.id, c.operation);
        ASSERT_TRUE(done) << done.error().text;
        EXPECT_EQ(readFile(path_), c.after);
    }
}

TEST_F(SavedNetworks, AFileThatCannotBeUsedIsLeftAsItWas) {
    // In order: no content, a cut-off object, two valid values that are not objects, and two
    // objects followed by more text. None of them may be overwritten, since that would destroy
    // what the user still has.
    const std::string contents[] = {"", "{", "[]", "\"text\"", "{} {}", "{\"a\":1} trailing"};
    for (const auto& content : contents) {
        for (const char* operation : {"Add", "Delete"}) {
            SCOPED_TRACE(content + " / " + operation);
            // A fresh capture for each round, so that exactly one error line is expected however
            // many rounds came before.
            test::LogCapture caseLog;
            writeFile(path_, content);
            const auto done = ztUpdateJson(fileName, joinedId, operation);
            ASSERT_FALSE(done);
            EXPECT_EQ(readFile(path_), content);
            EXPECT_EQ(caseLog.levelsAndMessages(),
                      std::vector<std::string>{"ERROR\t" + done.error().text});
        }
    }
    EXPECT_EQ(directoryListing(), std::vector<std::string>{fileName});
}

TEST_F(SavedNetworks, TheFirstUpdateCreatesTheFileAndItsFolder) {
    fs::remove_all(path_.parent_path());
    ASSERT_TRUE(ztUpdateJson(fileName, joinedId, "Add"));
    EXPECT_EQ(readFile(path_),
              std::string("{\"") + joinedId + "\":" + entryText(joinedNetwork()) + "}");
    EXPECT_EQ(directoryListing(), std::vector<std::string>{fileName});

    // A forget before anything was saved leaves an empty list behind.
    fs::remove(path_);
    ASSERT_TRUE(ztUpdateJson(fileName, joinedId, "Delete"));
    EXPECT_EQ(readFile(path_), "{}");
}

TEST_F(SavedNetworks, TheFirstUpdateGivesTheUsualModesAndMakesNothingThroughALink) {
    {
        // The mask is fixed because the expected modes depend on it: 0666 without 022 is 0644 for
        // the file, and 0777 without 022 is 0755 for the folder.
        const test::ScopedUmask mask(022);
        fs::remove_all(path_.parent_path());
        ASSERT_TRUE(ztUpdateJson(fileName, joinedId, "Add"));
        EXPECT_EQ(fs::status(path_).permissions() & fs::perms::all, fs::perms(0644));
        EXPECT_EQ(fs::status(path_.parent_path()).permissions() & fs::perms::all, fs::perms(0755));
    }

    // A link to nowhere is not a missing file: nothing is made through it.
    fs::remove(path_);
    fs::create_symlink(root_ / "nowhere" / "saved.json", path_);
    EXPECT_FALSE(ztUpdateJson(fileName, joinedId, "Add"));
    EXPECT_FALSE(fs::exists(root_ / "nowhere"));
}

TEST_F(SavedNetworks, KeepsPermissionsAndFollowsALink) {
    const fs::path real = root_ / "elsewhere.json";
    writeFile(real, R"({"x":{}})");
    // Mode 0600 differs from the 0644 a newly created file gets under the usual mask, so a rewrite
    // that forgot to carry the mode over would show.
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink(real, path_);

    ASSERT_TRUE(ztUpdateJson(fileName, "x", "Delete"));
    // Replacing the path itself would turn the link into a regular file and leave the old content
    // in its target.
    EXPECT_TRUE(fs::is_symlink(path_));
    EXPECT_EQ(readFile(real), "{}");
    EXPECT_EQ(fs::status(real).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(SavedNetworks, ConcurrentUpdatesNeverLoseAnEntry) {
    constexpr int threads = 8;
    constexpr int perThread = 12;
    // Entries "old-<t>-<i>" exist at the start and are deleted; "new-<t>-<i>" are added.
    nlohmann::json start = nlohmann::json::object();
    for (int t = 0; t < threads; ++t) {
        for (int i = 0; i < perThread; ++i) {
            start["old-" + std::to_string(t) + "-" + std::to_string(i)] = {{"id", "old"}};
        }
    }
    writeFile(path_, writtenForm(start));

    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        // The thread number is captured by value, because the loop changes t while earlier workers
        // are still running.
        workers.emplace_back([t] {
            for (int i = 0; i < perThread; ++i) {
                const std::string suffix = std::to_string(t) + "-" + std::to_string(i);
                // The service does not list these ids, so each add stores an empty object; only
                // the keys matter here.
                EXPECT_TRUE(ztUpdateJson(fileName, "new-" + suffix, "Add"));
                EXPECT_TRUE(ztUpdateJson(fileName, "old-" + suffix, "Delete"));
            }
        });
    }
    for (auto& worker : workers)
        worker.join();

    const auto saved = nlohmann::json::parse(readFile(path_));
    // The file starts with 8 * 12 = 96 old entries and must end with 96 new ones. A lost add would
    // lower the count and a lost delete would raise it. With all 96 new keys found below, no old
    // key can remain.
    ASSERT_EQ(saved.size(), size_t{threads * perThread});
    for (int t = 0; t < threads; ++t) {
        for (int i = 0; i < perThread; ++i) {
            EXPECT_TRUE(saved.contains("new-" + std::to_string(t) + "-" + std::to_string(i)));
        }
    }
    EXPECT_EQ(directoryListing(), std::vector<std::string>{fileName});
}

}  // namespace
}  // namespace vorna
