#pragma once
// The file a download streams into: made anew when the body is wanted (whatever was at its name
// removed first, never written through), written piece by piece, closed on every way out.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "base/error.h"
#include "core/http/http_client.h"
#include "platform/new_file.h"

namespace vorna {

class DownloadFile {
  public:
    explicit DownloadFile(std::filesystem::path path) : path_(std::move(path)) {}

    // Removes what is at the path (a file, or a link itself) and makes the file anew
    // (platform::NewFile: an ordinary file the user may read and write); fails when something
    // else takes the name in between.
    Outcome open();
    Outcome write(std::string_view piece);
    // Closes the file; a failure here means the file is incomplete, and it is removed.
    Outcome close();
    // Closes and removes the file this object made (a part of a body, say); nothing else.
    void discard();

    const std::filesystem::path& path() const { return path_; }
    uint64_t size() const { return size_; }

  private:
    std::filesystem::path path_;
    std::optional<platform::NewFile> file_;  // open, or closed and not discarded since
    uint64_t size_ = 0;
};

// GET of url into target: the answer's head goes to wantBody first, and only when it wants the
// body is target opened (created or emptied), written and closed. The result tells whether the
// body was taken; the errors are the transfer's and those of opening, writing or closing target.
// A body longer than maxBytes (declared so, or found so while arriving) ends the transfer with
// an error of kind TooLarge. On any error the part of the body that came is removed.
Result<http::DownloadResult> downloadInto(std::string_view url, DownloadFile& target,
                                          const http::HeadCheck& wantBody, uint64_t maxBytes,
                                          const http::DownloadControl& control = {});

}  // namespace vorna
