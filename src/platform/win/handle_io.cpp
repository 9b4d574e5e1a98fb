#include "platform/win/handle_io.h"

#include <algorithm>

#include "platform/win/text_conversion.h"

namespace vorna::platform::win {

namespace {
// Larger pieces gain nothing, and a DWORD holds this one.
constexpr size_t kPiece = size_t{1} << 20;
}  // namespace

Outcome writeAll(HANDLE handle, std::string_view data) {
    while (!data.empty()) {
        DWORD put = 0;
        const DWORD piece = static_cast<DWORD>(std::min(data.size(), kPiece));
        if (!::WriteFile(handle, data.data(), piece, &put, nullptr))
            return fail(systemErrorText(::GetLastError()));
        if (put == 0)
            return fail(systemErrorText(ERROR_WRITE_FAULT));
        data.remove_prefix(put);
    }
    return {};
}

Result<std::string> readExactly(HANDLE handle, size_t size) {
    std::string data(size, '\0');
    size_t got = 0;
    while (got < size) {
        DWORD read = 0;
        const DWORD piece = static_cast<DWORD>(std::min(size - got, kPiece));
        if (!::ReadFile(handle, data.data() + got, piece, &read, nullptr)) {
            const DWORD code = ::GetLastError();
            if (code != ERROR_BROKEN_PIPE && code != ERROR_HANDLE_EOF)
                return fail(systemErrorText(code));
            read = 0;
        }
        if (read == 0) {
            return fail("the data ended after " + std::to_string(got) + " of " +
                        std::to_string(size) + " bytes");
        }
        got += read;
    }
    return data;
}

}  // namespace vorna::platform::win
