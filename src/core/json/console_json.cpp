/*
 * Shows a record's JSON either as a log line or indented on a stream. showRecordJson makes the
 * choice; the indented way goes through jsonPrintFmt, which prints what indentJson returns or ends
 * the process through exitWithConsoleError. indentJson builds no document for its output: it has
 * the text validated first, then copies it in one pass, adding line breaks and tabs by bracket
 * depth.
 */
#include "core/json/console_json.h"

#include <chrono>
#include <cstdlib>

#include "core/json/json_parse.h"
#include "core/log/line_encoder.h"
#include "core/log/logger.h"

namespace vorna {

namespace {
bool isJsonSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

void newLine(std::string& out, int depth) {
    out += '\n';
    out.append(static_cast<size_t>(depth), '\t');
}
}  // namespace

Result<std::string> indentJson(std::string_view bytes) {
    // The loop relies on this check: balanced brackets keep depth from going below zero, which
    // newLine would cast to a huge count.
    if (auto valid = parseWholeJson(bytes); !valid)
        return std::unexpected(valid.error());

    size_t end = bytes.size();
    while (end > 0 && isJsonSpace(bytes[end - 1]))
        --end;

    std::string out;
    out.reserve(bytes.size() * 2);
    int depth = 0;
    bool needIndent = false;  // an object or array was opened and nothing is in it yet
    bool inString = false;
    bool escaped = false;
    for (size_t i = 0; i < end; ++i) {
        const char c = bytes[i];
        if (inString) {
            out += c;
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (isJsonSpace(c))
            continue;
        const bool closing = c == '}' || c == ']';
        // The line break after an opening bracket waits for the first content, and depth grows
        // only here. An empty pair therefore must not lower it: in {"a":[]} the [] leaves depth at
        // 1, and the final } brings it to 0.
        if (needIndent && !closing) {
            needIndent = false;
            newLine(out, ++depth);
        }
        switch (c) {
            case '{':
            case '[':
                needIndent = true;
                out += c;
                break;
            case ',':
                out += c;
                newLine(out, depth);
                break;
            case ':':
                out += ": ";
                break;
            case '}':
            case ']':
                if (needIndent) {
                    needIndent = false;  // empty: stays {} or []
                } else {
                    newLine(out, --depth);
                }
                out += c;
                break;
            case '"':
                inString = true;
                out += c;
                break;
            default:
                out += c;
        }
    }
    out.append(bytes.substr(end));
    return out;
}

void exitWithConsoleError(const std::string& text) {
    const std::string line = consoleTimestamp(std::chrono::system_clock::now()) + " " + text + "\n";
    // Flushed first, so that output already printed comes before the error when both streams share
    // a console.
    std::fflush(stdout);
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    std::exit(1);
}

void jsonPrintFmt(std::string_view bytes, std::FILE* out) {
    // The whole text is indented before anything is written, so a failure leaves no partial JSON
    // on out.
    const auto indented = indentJson(bytes);
    if (!indented)
        exitWithConsoleError(indented.error().text);
    std::fwrite(indented->data(), 1, indented->size(), out);
    std::fflush(out);
}

namespace detail {
void showRecordJson(const std::string& compact, bool flag, std::FILE* out) {
    if (flag) {
        jsonPrintFmt(compact, out);
    } else {
        LogInfo("json:" + compact);
    }
}
}  // namespace detail

}  // namespace vorna
