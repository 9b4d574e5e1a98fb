#include "core/maintenance/download_file.h"

#include <cerrno>
#include <optional>
#include <system_error>

namespace vorna {

namespace fs = std::filesystem;

Outcome DownloadFile::open() {
    if (out_.is_open())
        out_.close();
    size_ = 0;
    // Whatever is at the name goes first (a link itself, never what it points to), and the file
    // is then made anew, exclusively: a link or file put there in between makes the open fail
    // instead of being written through.
    std::error_code removed;
    fs::remove(path_, removed);
    if (removed) {
        return fail(
            "open " + path_.string() + ": what is there cannot be removed: " + removed.message(),
            errnoKind(removed.value()));
    }
    errno = 0;
    out_.open(path_, std::ios::binary | std::ios::out | std::ios::noreplace);
    if (!out_.is_open()) {
        const int code = errno;
        return fail("open " + path_.string() + ": " + errnoText(code), errnoKind(code));
    }
    opened_ = true;
    return {};
}

void DownloadFile::discard() {
    if (out_.is_open())
        out_.close();
    if (!opened_)
        return;
    opened_ = false;
    std::error_code ignored;
    fs::remove(path_, ignored);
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
                                          const http::HeadCheck& wantBody, uint64_t maxBytes,
                                          const http::DownloadControl& control) {
    const auto tooLarge = [&] {
        return Error("GET " + http::urlWithoutQuery(url) + ": " + http::tooLargeCause(maxBytes),
                     ErrorKind::TooLarge);
    };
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
        if (target.size() + piece.size() > maxBytes)
            return std::unexpected(tooLarge());
        return target.write(piece);
    };
    auto answer = http::download(url, head, sink, control);
    // A transfer that did not end well leaves no part of its body behind.
    if (!answer) {
        target.discard();
        return answer;
    }
    if (openError)
        return std::unexpected(*openError);
    if (answer->bodyRead) {
        if (auto closed = target.close(); !closed) {
            target.discard();
            return std::unexpected(closed.error());
        }
    }
    return answer;
}

}  // namespace vorna
