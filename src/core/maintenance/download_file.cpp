#include "core/maintenance/download_file.h"

#include <optional>
#include <system_error>

namespace vorna {

namespace fs = std::filesystem;

Outcome DownloadFile::open() {
    discard();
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
    auto made = platform::NewFile::create(path_);
    if (!made)
        return std::unexpected(made.error());
    file_.emplace(std::move(*made));
    return {};
}

void DownloadFile::discard() {
    if (!file_)
        return;
    if (file_->isOpen()) {
        file_->discard();
    } else {
        // Closed whole, and not wanted after all.
        std::error_code ignored;
        fs::remove(path_, ignored);
    }
    file_.reset();
}

Outcome DownloadFile::write(std::string_view piece) {
    if (!file_ || !file_->isOpen())
        return fail("write " + path_.string() + ": the file is not open");
    if (auto written = file_->write(piece); !written)
        return written;
    size_ += piece.size();
    return {};
}

Outcome DownloadFile::close() {
    if (!file_ || !file_->isOpen())
        return {};
    if (auto closed = file_->close(); !closed) {
        file_.reset();  // removed with the failure
        return closed;
    }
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
