// The direct decoding of the service's answers against the strict decoder it stands in for:
// for every text both give the same records or the same error.
#include "core/json/direct_decode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/json/record_codec.h"
#include "core/service/record_fields.h"
#include "core/service/records_json.h"

namespace vorna {
namespace {

std::string fixture(const std::string& name) {
    std::ifstream in(std::string(VORNA_FIXTURES_DIR) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

template <class T>
std::string shown(const Result<T>& result) {
    return result ? encodeJson(*result) : "error: " + result.error().text;
}

// The fast path on text that lies in a buffer of exactly its size and the parser's read-ahead
// (blanks, as the local client leaves them): a read past that would show under AddressSanitizer.
template <class T>
bool decodedInPlace(std::string_view json, T& out) {
    const size_t spare = simdjson::SIMDJSON_PADDING;
    const auto buffer = std::make_unique<char[]>(json.size() + spare);
    std::memcpy(buffer.get(), json.data(), json.size());
    std::memset(buffer.get() + json.size(), ' ', spare);
    return direct_decode::decodeFirstValue(std::string_view(buffer.get(), json.size()), out, spare);
}

// The public decoder and the strict one agree, value for value and word for word; whatever
// the fast path takes on its own, the strict decoder takes with the same records; and the fast
// path decides alike on a padded copy and in place.
template <class T>
void expectSameAsStrict(const Result<T>& decoded, std::string_view json) {
    const Result<T> strict = decodeFirstJsonValueAs<T>(json);
    EXPECT_EQ(shown(decoded), shown(strict)) << json;
    T fast{};
    const bool taken = direct_decode::decodeFirstValue(json, fast);
    T inPlace{};
    EXPECT_EQ(decodedInPlace(json, inPlace), taken) << json;
    if (taken) {
        ASSERT_TRUE(strict.has_value()) << json << " taken, but: " << strict.error().text;
        EXPECT_EQ(encodeJson(fast), encodeJson(*strict)) << json;
        EXPECT_TRUE(fast == *strict) << json;
        EXPECT_TRUE(inPlace == fast) << json;
    }
}

TEST(DirectDecode, TakesTheCapturedAnswersWithoutTheStrictDecoder) {
    for (const char* file : {"networks-after-join.json", "networks-after-settings.json"}) {
        std::vector<SZtNetwok> networks;
        EXPECT_TRUE(direct_decode::decodeFirstValue(fixture(file), networks)) << file;
        expectSameAsStrict(decodeNetworkList(fixture(file)), fixture(file));
    }
    std::vector<SZtPeer> peers;
    EXPECT_TRUE(direct_decode::decodeFirstValue(fixture("peers.json"), peers));
    expectSameAsStrict(decodePeerList(fixture("peers.json")), fixture("peers.json"));
    SZtStatus status;
    EXPECT_TRUE(direct_decode::decodeFirstValue(fixture("status.json"), status));
    expectSameAsStrict(decodeStatus(fixture("status.json")), fixture("status.json"));
}

TEST(DirectDecode, AgreesWithTheStrictDecoderOnPeers) {
    const char* cases[] = {
        // later duplicates win, also over a list and a nested record
        R"([{"address":"a","address":"b","paths":[{"active":true}],"paths":[]}])",
        R"([{"paths":[{"address":"x","address":null}]}])",
        R"([{"latency":5,"latency":null}])",
        // null members, null elements, a null list, a null answer
        R"([{"address":null,"paths":null},null])",
        "null",
        " \n[]",
        // unknown members of every kind are skipped, nested ones too
        R"([{"tunneled":false,"extra":{"a":[1,2.5,-3e2,{"b":null}],"c":"\u00e9"},"role":"LEAF"}])",
        // escapes in keys and texts
        R"([{"\u0061ddress":"\ud83d\ude00\n\t\"","role":"PLANET"}])",
        R"([{"paths":[{"\u0061ctive":true,"activ":false,"active\u0058":false}]}])",
        // keys that start or end like a member's key, or are empty
        R"([{"addr":"p","addressX":"q","address\"":"r","":"s","a":"t","role":"LEAF"}])",
        // whatever follows the first value is not read
        R"([{"address":"a"}] trailing)",
        R"([] "unclosed)",
        R"([]]])",
        // numbers at the edges of their members
        R"([{"latency":-9223372036854775808,"versionMajor":9223372036854775807}])",
        R"([{"latency":9223372036854775808}])",
        R"([{"latency":1.0}])",
        R"([{"latency":1e2}])",
        R"([{"latency":-0}])",
        R"([{"latency":"12"}])",
        R"([{"paths":[{"lastSend":1797363421000,"trustedPathId":18446744073709551616}]}])",
        // the wrong kind anywhere, also where a later duplicate replaces it
        R"([{"address":1}])",
        R"([{"address":1,"address":"fine"}])",
        R"([{"paths":{}}])",
        R"([{"isBonded":"true"}])",
        R"({"address":"not a list"})",
        R"("text")",
        // syntax errors, also inside members nobody reads
        R"([{"unknown":nul}])",
        R"([{"unknown":[1,]}])",
        R"([{"unknown":01}])",
        R"([{"address":"a" "role":"b"}])",
        "[{\"address\":\"tab\tinside\"}]",
        "[{\"unknown\":\"bell\x07inside\"}]",
        R"([{"address":"\ud800"}])",
        "[{\"address\":\"\xff\"}]",
        "",
        "[",
        "\xEF\xBB\xBF[]",
    };
    for (const char* json : cases)
        expectSameAsStrict(decodePeerList(json), json);
    const std::string withNul("[{\"address\":\"a\"}]\0[", 19);
    expectSameAsStrict(decodePeerList(withNul), withNul);
    const std::string deep = std::string(2000, '[') + std::string(2000, ']');
    expectSameAsStrict(decodePeerList("[{\"x\":" + deep + "}]"), "[{\"x\":" + deep + "}]");
}

TEST(DirectDecode, AgreesWithTheStrictDecoderOnNetworksAndStatus) {
    const char* networks[] = {
        R"([{"id":"8056c2e21c000001","mtu":2800,"assignedAddresses":null,"routes":[]}])",
        R"([{"assignedAddresses":["10.0.0.1/24"],"assignedAddresses":null}])",
        R"([{"routes":[{"target":"10.0.0.0/24","via":null,"flags":0,"metric":0}]}])",
        R"([{"mtu":2147483648}])",
        R"([{"multicastSubscriptions":[{"adi":0,"mac":"ff:ff:ff:ff:ff:ff"}],"dns":{"domain":""}}])",
        R"([{"name":"网络实验室 & <lab>"}])",
    };
    for (const char* json : networks)
        expectSameAsStrict(decodeNetworkList(json), json);
    const char* statuses[] = {
        R"({"address":"0460938977","clock":18446744073709551615,"online":true})",
        R"({"clock":-1})",
        R"({"config":{"settings":{"primaryPort":9993,"listeningOn":["0.0.0.0/9993"]}}})",
        R"({"config":{"settings":{"primaryPort":1}},"config":{"settings":null}})",
        R"({"config":[]})",
    };
    for (const char* json : statuses)
        expectSameAsStrict(decodeStatus(json), json);
}

// What a huge answer needs while it is decoded is let go of afterwards, on either path: the
// fast decoder's index, and the strict decoder's document, which stops growing at a bound.
TEST(LargeAnswers, LeaveNoDecodingMemoryBehindAndBuildNoHugeDocument) {
    // Nine million bytes of peers that decode.
    std::string peers = "[";
    const std::string peer =
        R"({"address":"a1b2c3d4e5","latency":1,"paths":[],"role":"LEAF","version":"1.14.1"},)";
    while (peers.size() < 9'000'000)
        peers += peer;
    peers.back() = ']';
    const auto decoded = decodePeerList(peers);
    ASSERT_TRUE(decoded) << decoded.error().text;
    EXPECT_GT(decoded->size(), 100'000u);
    EXPECT_LE(direct_decode::workspace()->parser.capacity(),
              direct_decode::Workspace::keptTextSize);

    // Valid JSON of the wrong shape, five million values: the fast decoder gives up at the
    // first element, and the strict one stops at its bound instead of building a document of
    // every value.
    std::string numbers = "[0";
    for (int i = 1; i < 5'000'000; ++i)
        numbers += ",0";
    numbers += "]";
    const auto refused = decodeNetworkList(numbers);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().text, "json: more than 1000000 values");
    EXPECT_LE(direct_decode::workspace()->parser.capacity(),
              direct_decode::Workspace::keptTextSize);

    // Small answers keep the parser they made.
    ASSERT_TRUE(decodePeerList(fixture("peers.json")));
    EXPECT_GT(direct_decode::workspace()->parser.capacity(), 0u);
}

// Short-lived threads decoding at the same time, as the refresh and a window's workers do:
// each gets its own answer's records, and a thread's end leaves nothing of the decoder behind
// for the next one to trip over.
TEST(DirectDecode, ThreadsThatDecodeAtOnceAndEndGetTheirOwnRecords) {
    constexpr int rounds = 4;
    constexpr int threadsPerRound = 4;
    std::mutex lock;
    std::vector<std::string> failures;
    for (int round = 0; round < rounds; ++round) {
        std::vector<std::thread> threads;
        for (int i = 0; i < threadsPerRound; ++i) {
            // Longer for every thread, so the kept buffers change size from use to use.
            const std::string longName = std::to_string(round) + "-" + std::to_string(i) +
                                         std::string(static_cast<size_t>(i + 1) * 500, '.');
            threads.emplace_back([&, longName] {
                const std::string json =
                    R"([{"name":")" + longName + R"("},{"id":"8056c2e21c000001"}])";
                std::vector<SZtNetwok> networks;
                const bool taken = direct_decode::decodeFirstValue(json, networks);
                std::lock_guard guard(lock);
                if (!taken || networks.size() != 2 || networks[0].Name != longName)
                    failures.push_back(longName.substr(0, 3) + " decoded " +
                                       std::to_string(networks.size()));
            });
        }
        for (std::thread& thread : threads)
            thread.join();
    }
    EXPECT_EQ(failures, std::vector<std::string>{});
}

}  // namespace
}  // namespace vorna
