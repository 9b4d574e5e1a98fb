#pragma once
// New files, made where nothing is yet (part of the operating-system seam, platform.h): a
// file or a link already at the path is never opened, so nothing is ever written through it.
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "base/error.h"

namespace vorna::platform {

// How a new file is made.
struct NewFileOptions {
    // Readable and writable by the user alone from its first moment (mode 0600 on Linux; on
    // Windows the user's own folder gives that); otherwise what the folder and umask give.
    bool userOnly = false;
    // On the disk before close() returns, for a file that a rename will put in the place of
    // one that must not be lost.
    bool durable = false;
};

// A new file written in pieces: O_CREAT|O_EXCL|O_NOFOLLOW on POSIX, CREATE_NEW with
// FILE_FLAG_OPEN_REPARSE_POINT on Windows. It owns its open descriptor or handle. A file that
// was not closed by a successful close() is incomplete: discard(), a failed close() and the
// destructor remove it.
class NewFile {
  public:
    // Makes the file; fails with "create <path>: <why>" when it cannot be made (something is
    // at the path already, a link included, or the folder is missing).
    static Result<NewFile> create(const std::filesystem::path& path, NewFileOptions options = {});

    NewFile(NewFile&& other) noexcept;
    NewFile& operator=(NewFile&& other) noexcept;
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;
    ~NewFile();

    // All of piece, or "write <path>: <why>".
    Outcome write(std::string_view piece);
    // Syncs a durable file and closes it: "sync <path>: ..." or "write <path>: ..." (a delayed
    // write error) when the content did not all reach it, and the file is then removed.
    Outcome close();
    // Closes and removes the file, once it is not wanted after all.
    void discard();

    const std::filesystem::path& path() const { return path_; }
    bool isOpen() const { return native_ != kNone; }

  private:
    // A POSIX descriptor or a Windows handle; -1 is neither's valid value.
    using Native = std::intptr_t;
    static constexpr Native kNone = -1;

    NewFile(std::filesystem::path path, Native native, bool durable)
        : path_(std::move(path)), native_(native), durable_(durable) {}
    // Closes the descriptor or handle: "sync ..." or "write ..." when content was lost.
    Outcome closeNative();
    // Removes the file at path_ (after closeNative).
    void removeFile();

    std::filesystem::path path_;
    Native native_ = kNone;
    bool durable_ = false;
};

// Makes the file, which must not exist yet, and writes content into it: NewFile's create,
// write and close, with their errors; nothing of it is left on a failure.
Outcome writeNewFile(const std::filesystem::path& path, std::string_view content,
                     NewFileOptions options = {});

}  // namespace vorna::platform
