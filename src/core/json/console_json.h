#pragma once
// JSON of a record printed on the console for diagnosis.
//
//   struct2jsonStr(ztConfig, true);   // indented on standard output, no line feed after it
//   struct2jsonStr(record, false);    // one INFO log line "json:{...}"
#include <cstdio>
#include <string>
#include <string_view>

#include "core/json/record_codec.h"

namespace vorna {

// Re-indents a JSON text: each member and element on its own line, one tab per level, ": "
// after keys, {} and [] kept as they are; texts and numbers are copied byte for byte. White
// space before the value is dropped and after it kept. Fails when the text is not one JSON value.
Result<std::string> indentJson(std::string_view bytes);

// Prints the re-indented text on out (standard output in the program) with no line feed after
// it. A text that is not JSON ends the process: "2024/03/03 13:03:55 <error>" on standard error
// and exit status 1.
void jsonPrintFmt(std::string_view bytes, std::FILE* out = stdout);

// Ends the process after writing "<local date and time> <text>" on standard error.
[[noreturn]] void exitWithConsoleError(const std::string& text);

namespace detail {
void showRecordJson(const std::string& compact, bool flag, std::FILE* out);
}

// The compact JSON of a record (members in record order, texts as in the saved-networks
// file): with flag true printed indented through jsonPrintFmt, with flag false logged at Info
// level as "json:" followed by the text.
template <class T>
requires requires(std::string& out, const T& value) {
    json_codec::encodeValue(out, value);
}
void struct2jsonStr(const T& value, bool flag, std::FILE* out = stdout) {
    detail::showRecordJson(encodeJson(value), flag, out);
}

}  // namespace vorna
