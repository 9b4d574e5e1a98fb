/*
 * Streams the body of a GET into a file under a size limit. downloadInto hands http::download two
 * callbacks: head decides from the answer's head whether the body is wanted and opens the target,
 * and sink passes each piece to DownloadFile::write. The target is closed once the body has been
 * read.
 */
#include "core/maintenance/download_file.h"

#include <cerrno>
#include <optional>
#include <system_error>

namespace vorna {

Outcome DownloadFile::open() {
    // An open stream refuses a second open, so it is closed first and the same object can take
    // another download.
    if (out_.is_open())
        out_.close();
    size_ = 0;
    // Cleared so that a code left by an earlier call is not reported as the cause.
    errno = 0;
    out_.open(path_, std::ios::binary | std::ios::out | std::ios::trunc);
    if (!out_.is_open()) {
        const int code = errno;
        return fail("open " + path_.string() + ": " + errnoText(code), errnoKind(code));
    }
    return {};
}

Outcome DownloadFile::write(std::string_view piece) {
    if (!out_.is_open())
        return fail("write " + path_.string() + ": the file is not open");
    errno = 0;
    out_.write(piece.data(), static_cast<std::streamsize>(piece.size()));
    if (!out_)
        return fail("write " + path_.string() + ": " + errnoText(errno));
    size_ += piece.size();
    return {};
}

Outcome DownloadFile::close() {
    if (!out_.is_open())
        return {};
    errno = 0;
    out_.flush();
    const bool flushed = static_cast<bool>(out_);
    out_.close();
    if (!flushed || !out_)
        return fail("write " + path_.string() + ": " + errnoText(errno));
    return {};
}

Result<http::DownloadResult> downloadInto(std::string_view url, DownloadFile& target,
                                          const http::HeadCheck& wantBody, uint64_t maxBytes) {
    const auto tooLarge = [&] {
        return Error("GET " + http::urlWithoutQuery(url) + ": " + http::tooLargeCause(maxBytes),
                     ErrorKind::TooLarge);
    };
    // head can only answer yes or no, so its error waits here until the transfer returns.
    std::optional<Error> openError;
    const auto head = [&](const http::ResponseHead& answer) {
        if (!wantBody(answer))
            return false;
        // With a content encoding the declared length is the packed one: only the unpacked
        // bytes are counted then.
        if (answer.declaredLength && *answer.declaredLength > maxBytes &&
            (answer.contentEncoding.empty() || answer.contentEncoding == "identity")) {
            openError = tooLarge();
            return false;
        }
        if (auto opened = target.open(); !opened) {
            openError = opened.error();
            return false;
        }
        return true;
    };
    const auto sink = [&](std::string_view piece) -> Outcome {
        // Checked before writing: with a limit of 10 and 8 bytes taken, a piece of 2 passes and a
        // piece of 3 ends the transfer.
        if (target.size() + piece.size() > maxBytes)
            return std::unexpected(tooLarge());
        return target.write(piece);
    };
    auto answer = http::download(url, head, sink);
    if (!answer)
        return answer;
    // A body turned down by head does not make the transfer fail, so this error is looked for
    // separately.
    if (openError)
        return std::unexpected(*openError);
    if (answer->bodyRead) {
        if (auto closed = target.close(); !closed)
            return std::unexpected(closed.error());
    }
    return answer;
}

}  // namespace vorna
