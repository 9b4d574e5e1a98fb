/*
 * Checks the measures that line up report columns: visual width, where a Han character takes two
 * columns and everything else one, and plain code point counts. The padding functions are tested
 * on top of both, including text that is too long or not valid UTF-8. The last test runs the
 * generator script and compares its output with the checked-in Han ranges, on which the expected
 * widths of rare characters depend.
 */
#include "core/report/visual_width.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "core/report/utf8_text.h"

namespace vorna {
namespace {

struct WidthCase {
    const char* what;
    std::string text;
    int64_t width;
};

// Test names and failure messages show what a case is about, not its bytes.
void PrintTo(const WidthCase& c, std::ostream* out) {
    *out << c.what;
}

class VisualLenTest : public testing::TestWithParam<WidthCase> {};

TEST_P(VisualLenTest, CountsHanTwiceAndEverythingElseOnce) {
    EXPECT_EQ(visualLen(GetParam().text), GetParam().width) << GetParam().what;
}

// Kana, Hangul and full-width forms are not Han and count once, so two Hiragana give 2. Each byte
// that is not part of a valid sequence counts as one: two letters and a cut-off two-byte rest give
// 4. The mixed name gives 2 * 2 + 4 = 8.
INSTANTIATE_TEST_SUITE_P(
    Cases, VisualLenTest,
    testing::Values(WidthCase{"empty", "", 0}, WidthCase{"latin, digit, blank, tab", "aZ9 \t", 5},
                    WidthCase{"two Han ideographs", "中文", 4},
                    WidthCase{"ideographic iteration mark U+3005", "\u3005", 2},
                    WidthCase{"ideographic number zero U+3007", "\u3007", 2},
                    WidthCase{"Kangxi radical U+2F00", "\u2F00", 2},
                    WidthCase{"CJK compatibility ideograph U+F900", "\uF900", 2},
                    WidthCase{"Hiragana", "\u3042\u3093", 2},
                    WidthCase{"Katakana", "\u30A2\u30F3", 2},
                    WidthCase{"Hangul syllables", "\uD55C\uAE00", 2},
                    WidthCase{"full-width comma U+FF0C", "\uFF0C", 1},
                    WidthCase{"ideographic full stop U+3002", "\u3002", 1},
                    WidthCase{"full-width Latin A", "\uFF21", 1},
                    WidthCase{"replacement character itself", "\uFFFD", 1},
                    WidthCase{"supplementary-plane Han U+20000", "\U00020000", 2},
                    WidthCase{"last Han of extension G U+3134A", "\U0003134A", 2},
                    WidthCase{"last 13.0 ideograph of the main block U+9FFC", "\u9FFC", 2},
                    WidthCase{"ideograph added after 13.0, U+9FFD", "\u9FFD", 1},
                    WidthCase{"extension B ideograph added after 13.0, U+2A6DE", "\U0002A6DE", 1},
                    WidthCase{"old Chinese hook mark U+16FE2, Common in 13.0", "\U00016FE2", 1},
                    WidthCase{"Vietnamese reading mark U+16FF0", "\U00016FF0", 2},
                    WidthCase{"two invalid bytes", "\xFF\xFE", 2},
                    WidthCase{"stray continuation byte between letters", "a\x80z", 3},
                    WidthCase{"sequence cut off at the end (first two bytes of U+4E2D)",
                              "ab\xE4\xB8", 4},
                    WidthCase{"cut-off sequence before a Han character", "\xE4\xB8中", 4},
                    WidthCase{"overlong encoding of '/'", "\xC0\xAF", 2},
                    WidthCase{"encoded surrogate U+D800", "\xED\xA0\x80", 3},
                    WidthCase{"above U+10FFFF", "\xF4\x90\x80\x80", 4},
                    WidthCase{"mixed name", "研发-Lab", 8}));

struct AlignCase {
    std::string text;
    int width;
    std::string left;
    std::string right;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of AlignCase. Invalid bytes are escaped to keep the output readable.
void PrintTo(const AlignCase& c, std::ostream* out) {
    *out << '"';
    // Moves on by the decoded length, not by one byte, and so relies on that length never being 0.
    for (size_t i = 0; i < c.text.size();) {
        const Utf8Char ch = decodeUtf8At(c.text, i);
        if (isInvalidByte(ch)) {
            char escaped[8];
            // Writes 4 characters and the terminator, which fit in 8 bytes. Without the cast a
            // negative char would be widened and print as FFFFFFFF instead of FF.
            std::snprintf(escaped, sizeof escaped, "\\x%02X",
                          static_cast<unsigned char>(c.text[i]));
            *out << escaped;
        } else {
            *out << c.text.substr(i, ch.length);
        }
        i += ch.length;
    }
    *out << "\" to " << c.width;
}

class AlignTest : public testing::TestWithParam<AlignCase> {};

TEST_P(AlignTest, PadsToVisualWidthAndNeverCuts) {
    const AlignCase& c = GetParam();
    EXPECT_EQ(leftAlignString(c.text, c.width), c.left);
    EXPECT_EQ(rightAlignString(c.text, c.width), c.right);
}

// Padding is the width minus the visual length: two Han characters in 12 columns get 8 blanks. Six
// fill the 12 exactly, and seven need 14 and stay whole. A zero or negative width adds nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, AlignTest,
    testing::Values(AlignCase{"中文", 12, "中文        ", "        中文"},
                    AlignCase{"ab", 12, "ab          ", "          ab"},
                    AlignCase{"", 3, "   ", "   "},
                    AlignCase{"abcdefghijklm", 12, "abcdefghijklm", "abcdefghijklm"},
                    AlignCase{"一二三四五六七", 12, "一二三四五六七", "一二三四五六七"},
                    AlignCase{"一二三四五六", 12, "一二三四五六", "一二三四五六"},
                    AlignCase{"\xFF\xFE", 4, "\xFF\xFE  ", "  \xFF\xFE"},
                    AlignCase{"abc", 0, "abc", "abc"}, AlignCase{"abc", -5, "abc", "abc"}));

TEST(CodePointPadding, CountsCharactersNotBytes) {
    // Four characters in 12 bytes get 3 blanks to make 7; counting bytes or visual columns would
    // add none.
    EXPECT_EQ(padEndToCodePoints("根服务器", 7), "根服务器   ");
    EXPECT_EQ(padStartToCodePoints("地址", 4), "  地址");
    // 22 characters, one more than asked for, so the text comes back unchanged.
    EXPECT_EQ(padStartToCodePoints("[2001:db8::1]:9993xxxx", 21), "[2001:db8::1]:9993xxxx");
    EXPECT_EQ(padEndToCodePoints("\xFF", 2), "\xFF ");
    EXPECT_EQ(codePointCount("a\xE4\xB8"), 3u);
}

// The checked-in table must be what the generator makes from the installed Unicode data; the
// generator itself insists on the expected number of code points.
TEST(HanTable, MatchesItsGenerator) {
    const std::filesystem::path source(VORNA_SOURCE_DIR);
    // The random number keeps test runs that share a temporary directory from writing to the same
    // file.
    const std::filesystem::path generated =
        std::filesystem::path(testing::TempDir()) /
        ("han_ranges_" + std::to_string(std::random_device()()) + ".inc");
    const std::string command = "python3 '" + (source / "scripts" / "gen-han-table.py").string() +
                                "' /usr/share/unicode '" + generated.string() + "' >/dev/null";
    // The generator reads this Unicode data, so without it the test is skipped instead of failing.
    if (!std::filesystem::exists("/usr/share/unicode/Scripts.txt")) {
        GTEST_SKIP() << "unicode-data is not installed";
    }
    ASSERT_EQ(std::system(command.c_str()), 0);

    const auto slurp = [](const std::filesystem::path& path) {
        // Binary mode keeps line ends as they are, so the tables are compared byte for byte.
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    };
    EXPECT_EQ(slurp(generated), slurp(source / "src" / "core" / "report" / "han_ranges.inc"));
    // Reached even when the tables differ, since EXPECT_EQ does not end the test.
    std::filesystem::remove(generated);
}

}  // namespace
}  // namespace vorna
