// The JSON pretty-printer through its core, which returns an error where the printing function
// ends the process. What it prints for valid JSON must still be the same JSON.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/json/console_json.h"
#include "core/json/json_parse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto indented = vorna::indentJson(text);
    if (!indented)
        return 0;
    const auto before = vorna::parseWholeJson(text);
    const auto after = vorna::parseWholeJson(*indented);
    if (!before || !after || *before != *after)
        __builtin_trap();
    return 0;
}
