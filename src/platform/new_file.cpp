// What new files do on every system; posix/new_file.cpp and win/new_file.cpp make, write,
// close and remove them.
#include "platform/new_file.h"

#include <utility>

namespace vorna::platform {

NewFile::NewFile(NewFile&& other) noexcept
    : path_(std::move(other.path_)),
      native_(std::exchange(other.native_, kNone)),
      durable_(other.durable_) {}

NewFile& NewFile::operator=(NewFile&& other) noexcept {
    if (this != &other) {
        discard();
        path_ = std::move(other.path_);
        native_ = std::exchange(other.native_, kNone);
        durable_ = other.durable_;
    }
    return *this;
}

NewFile::~NewFile() {
    discard();
}

Outcome NewFile::close() {
    if (!isOpen())
        return {};
    Outcome closed = closeNative();
    if (!closed)
        removeFile();
    return closed;
}

void NewFile::discard() {
    if (!isOpen())
        return;
    (void)closeNative();
    removeFile();
}

Outcome writeNewFile(const std::filesystem::path& path, std::string_view content,
                     NewFileOptions options) {
    auto file = NewFile::create(path, options);
    if (!file)
        return std::unexpected(file.error());
    if (auto written = file->write(content); !written)
        return written;  // the file goes with it
    return file->close();
}

}  // namespace vorna::platform
