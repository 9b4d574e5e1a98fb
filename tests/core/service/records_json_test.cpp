/*
 * Checks how the service's JSON answers become records and how records are written back, using
 * captured answers and short literals. Decoding is lenient about what is absent or extra: unknown
 * members are skipped, and missing or null members become defaults. It is strict about what is
 * present, refusing wrong kinds, fractions for integers and numbers out of range, with an error
 * that gives the path to the member. Encoding uses a fixed member order, so tests can compare
 * whole strings. Service answers may have text after the first value, while a local config may
 * not.
 */
#include "core/service/records_json.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace vorna {
namespace {

// Opened in binary mode so the decoders see the bytes as they are stored. A missing file marks the
// test as failed but still returns an empty text, which the decoders then refuse as well.
std::string fixture(const std::string& name) {
    std::ifstream in(std::string(VORNA_FIXTURES_DIR) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(RecordsJson, DecodesEveryCapturedAnswer) {
    const struct {
        const char* file;
        // The decoders return different record types, so each lambda drops the record and keeps
        // only success or error. Lambdas without captures convert to this plain function pointer.
        Outcome (*decode)(std::string_view);
    } cases[] = {
        {"status.json",
         [](std::string_view t) -> Outcome {
             auto r = decodeStatus(t);
             if (!r)
                 return std::unexpected(r.error());
             return {};
         }},
        {"networks-before-join.json",
         [](std::string_view t) -> Outcome {
             auto r = decodeNetworkList(t);
             if (!r)
                 return std::unexpected(r.error());
             return {};
         }},
        {"networks-after-join.json",
         [](std::string_view t) -> Outcome {
             auto r = decodeNetworkList(t);
             if (!r)
                 return std::unexpected(r.error());
             return {};
         }},
        {"networks-after-settings.json",
         [](std::string_view t) -> Outcome {
             auto r = decodeNetworkList(t);
             if (!r)
                 return std::unexpected(r.error());
             return {};
         }},
        {"peers.json",
         [](std::string_view t) -> Outcome {
             auto r = decodePeerList(t);
             if (!r)
                 return std::unexpected(r.error());
             return {};
         }},
    };
    for (const auto& c : cases) {
        const auto outcome = c.decode(fixture(c.file));
        EXPECT_TRUE(outcome.has_value()) << c.file << ": " << outcome.error().text;
    }
    // Answers to join and leave, and the 401 body, are objects that read as a network record.
    for (const char* file : {"join-answer.json", "leave-answer.json", "leave-again-answer.json",
                             "wrong-token-401.json"}) {
        // Even the body of a 401 decodes, with its members at their defaults. Success here says
        // nothing about whether the service accepted the request; that has to be read from the
        // HTTP status.
        const auto network = decodeNetwork(fixture(file));
        EXPECT_TRUE(network.has_value()) << file << ": " << network.error().text;
    }
}

TEST(RecordsJson, CapturedStatusAndPeersCarryTheirValues) {
    const auto status = decodeStatus(fixture("status.json"));
    ASSERT_TRUE(status.has_value()) << status.error().text;
    EXPECT_EQ(status->Address, "0460938977");
    // Too large for 32 bits, as is the world timestamp below.
    EXPECT_EQ(status->Clock, 1797363422781u);
    EXPECT_EQ(status->Config.Settings.PrimaryPort, 9993);
    EXPECT_EQ(status->Config.Settings.SecondaryPort, 50768);
    EXPECT_EQ(status->Config.Settings.TertiaryPort, 57684);
    EXPECT_TRUE(status->Config.Settings.AllowTcpFallbackRelay);
    EXPECT_EQ(status->Config.Settings.SoftwareUpdateChannel, "release");
    EXPECT_FALSE(status->Config.Settings.ListeningOn.isNull);
    EXPECT_EQ(status->PlanetWorldId, 149604618);
    EXPECT_EQ(status->PlanetWorldTimestamp, 1644592324813);
    EXPECT_EQ(status->Version, "1.14.1");
    EXPECT_EQ(status->VersionMinor, 14);
    EXPECT_FALSE(status->Online);

    const auto peers = decodePeerList(fixture("peers.json"));
    ASSERT_TRUE(peers.has_value()) << peers.error().text;
    ASSERT_EQ(peers->size(), 4u);
    EXPECT_EQ((*peers)[0].Address, "62f865ae71");
    // Negative values occur in real answers, so latency and the version numbers of peers need
    // signed types.
    EXPECT_EQ((*peers)[0].Latency, -1);
    EXPECT_EQ((*peers)[0].Role, "PLANET");
    EXPECT_EQ((*peers)[3].VersionRev, -1);
    // The two checks belong together: the captured list is present but has no elements, which is
    // kept apart from a null list.
    EXPECT_TRUE((*peers)[0].Paths.empty());
    EXPECT_FALSE((*peers)[0].Paths.isNull);

    const auto networks = decodeNetworkList(fixture("networks-after-settings.json"));
    ASSERT_TRUE(networks.has_value());
    ASSERT_EQ(networks->size(), 1u);
    // The two settings differ in this capture, so a mix-up between the members would show.
    EXPECT_TRUE((*networks)[0].AllowDNS);
    EXPECT_FALSE((*networks)[0].AllowManaged);
    EXPECT_EQ((*networks)[0].Mtu, 2800);
    EXPECT_EQ((*networks)[0].PortDeviceName, "ztmjfmfyq5");
    EXPECT_EQ((*networks)[0].Status, "REQUESTING_CONFIGURATION");
}

TEST(RecordsJson, EncodingACapturedNetworkDropsOnlyTheUnlistedMember) {
    std::string text = fixture("join-answer.json");
    const auto network = decodeNetwork(text);
    ASSERT_TRUE(network.has_value());
    // The record has no field for this member, so encoding cannot write it back. The text must
    // occur in the capture exactly like this, with its trailing comma; otherwise find returns npos
    // and erase throws.
    const std::string unlisted = R"("dns":{"domain":"","servers":[]},)";
    text.erase(text.find(unlisted), unlisted.size());
    // Equality of the whole text also fixes the order of the members and the absence of extra
    // spaces.
    EXPECT_EQ(encodeNetwork(*network), text);
}

TEST(RecordsJson, EncodesAllTwentyMembersInRecordOrderWithNullOrEmptyLists) {
    const auto sparse =
        decodeNetwork(R"({"id":"8056c2e21c000001","assignedAddresses":[],"routes":null})");
    ASSERT_TRUE(sparse.has_value());
    // The order is alphabetical by byte value, so "allowDNS" comes before "allowDefault". Lists
    // keep their state: the empty one is written as [], while both the null routes and the missing
    // multicastSubscriptions become null.
    EXPECT_EQ(encodeNetwork(*sparse),
              R"({"allowDNS":false,"allowDefault":false,"allowGlobal":false,"allowManaged":false,)"
              R"("assignedAddresses":[],"bridge":false,"broadcastEnabled":false,"dhcp":false,)"
              R"("id":"8056c2e21c000001","mac":"","mtu":0,"multicastSubscriptions":null,"name":"",)"
              R"("netconfRevision":0,"nwid":"","portDeviceName":"","portError":0,"routes":null,)"
              R"("status":"","type":""})");

    // The nested members arrive out of order, with an unknown one and a null text among them. The
    // output puts them in order, drops the unknown one and writes the null as "".
    const auto full = decodeNetwork(
        R"({"routes":[{"via":null,"target":"10.0.0.0/24","metric":-5,"flags":1,"extra":true}],)"
        R"("multicastSubscriptions":[{"mac":"ff:ff:ff:ff:ff:ff","adi":4294967295}],)"
        R"("name":"a<b>&c\u2028\u00e9","assignedAddresses":["10.0.0.2/24"]})");
    ASSERT_TRUE(full.has_value()) << full.error().text;
    const std::string encoded = encodeNetwork(*full);
    EXPECT_NE(encoded.find(R"("assignedAddresses":["10.0.0.2/24"])"), std::string::npos);
    EXPECT_NE(
        encoded.find(R"("multicastSubscriptions":[{"adi":4294967295,"mac":"ff:ff:ff:ff:ff:ff"}])"),
        std::string::npos);
    // The characters <, > and & and the line separator U+2028 are written as escapes, while é,
    // though escaped in the input, comes out as plain UTF-8.
    EXPECT_NE(encoded.find(R"("name":"a\u003cb\u003e\u0026c\u2028é")"), std::string::npos);
    EXPECT_NE(encoded.find(R"("routes":[{"flags":1,"metric":-5,"target":"10.0.0.0/24","via":""}])"),
              std::string::npos);

    // The byte 0xFF can never occur in UTF-8. It is written as the replacement character U+FFFD,
    // the bytes EF BF BD, so the output stays valid.
    SZtNetwok invalidUtf8;
    invalidUtf8.Name = "x\xff";
    EXPECT_NE(encodeNetwork(invalidUtf8).find("\"name\":\"x\xEF\xBF\xBD\""), std::string::npos);
}

TEST(RecordsJson, MissingNullOrEmptyListsAreToldApart) {
    // Null and empty lists both have no elements, so the record carries isNull to write each back
    // as it came. In the duplicate cases the later member sets the state: null discards the
    // earlier ["a"], and [] clears the earlier null.
    const struct {
        const char* json;
        bool isNull;
        const char* written;
    } cases[] = {
        {R"({})", true, R"("assignedAddresses":null)"},
        {R"({"assignedAddresses":null})", true, R"("assignedAddresses":null)"},
        {R"({"assignedAddresses":[]})", false, R"("assignedAddresses":[])"},
        {R"({"assignedAddresses":["a"],"assignedAddresses":null})", true,
         R"("assignedAddresses":null)"},
        {R"({"assignedAddresses":null,"assignedAddresses":[]})", false,
         R"("assignedAddresses":[])"},
    };
    for (const auto& c : cases) {
        const auto network = decodeNetwork(c.json);
        ASSERT_TRUE(network.has_value()) << c.json;
        EXPECT_EQ(network->AssignedAddresses.isNull, c.isNull) << c.json;
        EXPECT_NE(encodeNetwork(*network).find(c.written), std::string::npos) << c.json;
    }
}

TEST(RecordsJson, RefusesWrongKindsAndNumbersThatDoNotFitNamingTheMember) {
    // Integers are judged by how they are written: 1.0 and 1e2 are refused although their values
    // are whole. The range cases lie one step outside, such as 2147483648 for int32, whose largest
    // value is 2147483647.
    const struct {
        const char* json;
        const char* member;  // must appear in the error text
    } networkCases[] = {
        {R"({"mtu":"2800"})", "\"mtu\" is text, want int32"},
        {R"({"mtu":1.5})", "\"mtu\""},
        {R"({"mtu":1.0})", "\"mtu\""},
        {R"({"mtu":1e2})", "\"mtu\""},
        {R"({"mtu":2147483648})", "\"mtu\" is 2147483648, out of range for int32"},
        {R"({"netconfRevision":-2147483649})", "\"netconfRevision\""},
        {R"({"allowDNS":1})", "\"allowDNS\" is a number, want a boolean"},
        {R"({"allowDNS":"true"})", "\"allowDNS\""},
        {R"({"name":5})", "\"name\" is a number, want text"},
        {R"({"assignedAddresses":"10.0.0.1"})", "\"assignedAddresses\" is text, want a list"},
        {R"({"assignedAddresses":[1]})", "\"assignedAddresses[0]\""},
        {R"({"routes":{}})", "\"routes\" is an object, want a list"},
        {R"({"routes":[{},{"metric":"x"}]})", "\"routes[1].metric\""},
        {R"({"multicastSubscriptions":[{"adi":9223372036854775808}]})",
         "\"multicastSubscriptions[0].adi\" is 9223372036854775808, out of range for int64"},
        {R"([])", "the value is a list, want an object"},
        {R"("x")", "the value is text, want an object"},
    };
    for (const auto& c : networkCases) {
        const auto network = decodeNetwork(c.json);
        ASSERT_FALSE(network.has_value()) << c.json;
        EXPECT_NE(network.error().text.find(c.member), std::string::npos)
            << c.json << " -> " << network.error().text;
    }

    // For a list at the top level the path begins with the index, counted from zero, so the second
    // network's mtu is "[1].mtu".
    const auto list = decodeNetworkList(R"([{"id":"a"},{"mtu":"x"}])");
    ASSERT_FALSE(list.has_value());
    EXPECT_NE(list.error().text.find("\"[1].mtu\""), std::string::npos) << list.error().text;
    EXPECT_FALSE(decodeNetworkList("{}").has_value());

    // 18446744073709551616 is 2^64, one more than an unsigned 64-bit clock can hold. In the last
    // text the null is acceptable, so it is the boolean given for versionMajor that causes the
    // refusal.
    for (const char* json :
         {R"({"clock":-1})", R"({"clock":18446744073709551616})", R"({"clock":1.5})",
          R"({"config":{"settings":{"primaryPort":70000.5}}})", R"({"config":[]})",
          R"({"online":null,"versionMajor":true})"}) {
        EXPECT_FALSE(decodeStatus(json).has_value()) << json;
    }
    // A null element in a list of texts is accepted, so the error points to index 1 and not 0.
    const auto nested = decodeStatus(R"({"config":{"settings":{"listeningOn":[null,7]}}})");
    ASSERT_FALSE(nested.has_value());
    EXPECT_NE(nested.error().text.find("\"config.settings.listeningOn[1]\""), std::string::npos)
        << nested.error().text;

    const auto peers = decodePeerList(R"([{"paths":[{"lastSend":"now"}]}])");
    ASSERT_FALSE(peers.has_value());
    EXPECT_NE(peers.error().text.find("\"[0].paths[0].lastSend\""), std::string::npos);
}

TEST(RecordsJson, AcceptsTheLimitsOfEachIntegerAndNullsAsZero) {
    const auto network = decodeNetwork(
        R"({"mtu":2147483647,"portError":-2147483648,"netconfRevision":null,"allowDNS":null,)"
        R"("name":null,"routes":[null,{"metric":-9223372036854775808,"flags":9223372036854775807}],)"
        R"("mac":"-0"})");
    ASSERT_TRUE(network.has_value()) << network.error().text;
    EXPECT_EQ(network->Mtu, 2147483647);
    EXPECT_EQ(network->PortError, -2147483648);
    EXPECT_EQ(network->NetconfRevision, 0);
    ASSERT_EQ(network->Routes.size(), 2u);
    // A null inside a list keeps its place as a default record, so the list has two entries and
    // the second stays at index 1.
    EXPECT_EQ(network->Routes[0], NetworkRoute{});
    EXPECT_EQ(network->Routes[1].Metric, INT64_MIN);
    EXPECT_EQ(network->Routes[1].Flags, INT64_MAX);

    // The largest unsigned 64-bit value, 2^64 - 1, together with a negative zero, which counts as
    // a plain 0.
    const auto status = decodeStatus(R"({"clock":18446744073709551615,"planetWorldId":-0})");
    ASSERT_TRUE(status.has_value()) << status.error().text;
    EXPECT_EQ(status->Clock, UINT64_MAX);
    EXPECT_EQ(status->PlanetWorldId, 0);

    // A null in place of the whole answer is read as a default record or an empty list, and blanks
    // around it do not matter.
    EXPECT_EQ(decodeStatus("null").value(), SZtStatus{});
    EXPECT_TRUE(decodeNetworkList("null").value().empty());
    EXPECT_TRUE(decodePeerList(" null ").value().empty());
}

TEST(RecordsJson, ReadsOnlyTheFirstValueAndLetsLaterDuplicatesWin) {
    // The second name replaces the first, and the nested unknown member is skipped whole without
    // disturbing the rest.
    const auto network =
        decodeNetwork(R"({"name":"first","name":"second","unknown":{"deep":[1,2]}})");
    ASSERT_TRUE(network.has_value());
    EXPECT_EQ(network->Name, "second");

    // Reading stops at the end of the first value, so neither another object nor broken text
    // behind it has any effect.
    EXPECT_EQ(decodeNetwork(R"({"id":"a"}{"id":"b"})").value().Id, "a");
    EXPECT_EQ(decodeNetworkList("[]\n<html>garbage").value().size(), 0u);
    EXPECT_EQ(decodePeerList(R"([{"address":"x"}] [)").value().at(0).Address, "x");
}

TEST(RecordsJson, RefusesTextThatIsNotJson) {
    // The fourth text holds a complete object in a list that is never closed: a truncated answer
    // must not pass as a shorter list. A byte order mark in front of a valid list is refused too.
    for (const char* text :
         {"", "   ", "{", "[{\"id\":\"a\"}", "nul", "\xEF\xBB\xBF[]", "<html>"}) {
        const auto list = decodeNetworkList(text);
        ASSERT_FALSE(list.has_value()) << text;
        // Errors of syntax start with "json: ", which rfind with position 0 checks as a prefix.
        EXPECT_EQ(list.error().text.rfind("json: ", 0), 0u) << list.error().text;
    }
    // Pathologically deep nesting is an error, not a stack overflow.
    const std::string deep = R"({"unknown":)" + std::string(200000, '[');
    EXPECT_FALSE(decodeNetwork(deep).has_value());
}

TEST(RecordsJson, LocalConfigIsReadWholeAndEncodedInRecordOrder) {
    const auto config = decodeLocalConfig(
        R"({"physical":{},"settings":{"primaryPort":9993,"allowTcpFallbackRelay":true,)"
        R"("defaultBondingPolicy":"p<1>","policies":{"rapid-active-backup":{"basePolicy":"active-backup",)"
        R"("failoverInterval":500}}}})");
    ASSERT_TRUE(config.has_value()) << config.error().text;
    EXPECT_EQ(config->Settings.PrimaryPort, 9993);
    EXPECT_EQ(config->Settings.Policies.RapidActiveBackup.FailoverInterval, 500);
    // This record has an order of its own, not the alphabetical one of networks: primaryPort comes
    // before allowTcpFallbackRelay. The unlisted "physical" is lost when the config is written
    // back, and < and > are escaped here too.
    EXPECT_EQ(encodeLocalConfig(*config),
              R"({"settings":{"defaultBondingPolicy":"p\u003c1\u003e","primaryPort":9993,)"
              R"("allowTcpFallbackRelay":true,"policies":{"rapid-active-backup":)"
              R"({"basePolicy":"active-backup","failoverInterval":500}}}})");
    // A default config is still written with every member, including the nested policy, as empty
    // texts, zeros and false.
    EXPECT_EQ(
        encodeLocalConfig(SZtConfig{}),
        R"({"settings":{"defaultBondingPolicy":"","primaryPort":0,"allowTcpFallbackRelay":false,)"
        R"("policies":{"rapid-active-backup":{"basePolicy":"","failoverInterval":0}}}})");

    // Text after the object is an error here, unlike in the answers of the service, whereas the
    // final newline two lines below is accepted.
    EXPECT_FALSE(decodeLocalConfig(R"({"settings":{}} trailing)").has_value());
    EXPECT_FALSE(decodeLocalConfig(R"({"settings":{"primaryPort":"9993"}})").has_value());
    EXPECT_TRUE(decodeLocalConfig("{}\n").has_value());
}

}  // namespace
}  // namespace vorna
