// The service manager's printed answer to the state query (sc or systemctl output, from
// outside the program), through the same two steps the service button takes.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include "core/json/json_parse.h"
#include "core/service/service_commands.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::ostringstream console;
    const std::string json = vorna::parseToJSON(text);
    // Whatever the output, what comes out of the first step is JSON of texts.
    if (!vorna::parseWholeJson(json))
        __builtin_trap();
    (void)vorna::getStateFromJSON(json, "STATE", console);
    // The second step on its own also takes text that did not come from the first.
    (void)vorna::getStateFromJSON(text, "STATE", console);
    return 0;
}
