// The gzip-compressed tar: 512-byte ustar headers, each entry's bytes padded to a whole block,
// two empty blocks at the end.
#include <array>
#include <cstdio>
#include <cstring>

#include "core/bundle/archive.h"
#include "core/bundle/entry_check.h"

namespace vorna {

namespace {

constexpr size_t blockBytes = 512;
using Block = std::array<char, blockBytes>;

// An unsigned number in octal, right-aligned in width - 1 digits and a NUL, as ustar has it.
bool putOctal(Block& block, size_t at, size_t width, uint64_t value) {
    char digits[32];
    const int written = std::snprintf(digits, sizeof digits, "%0*llo", static_cast<int>(width - 1),
                                      static_cast<unsigned long long>(value));
    if (written < 0 || static_cast<size_t>(written) != width - 1)
        return false;                               // does not fit
    std::memcpy(block.data() + at, digits, width);  // with its NUL
    return true;
}

void putText(Block& block, size_t at, std::string_view text) {
    if (!text.empty())  // an empty view may have no storage at all
        std::memcpy(block.data() + at, text.data(), text.size());
}

// The header of one entry; none when its name or size does not fit the form.
std::optional<Block> headerOf(std::string_view path, uint64_t size, std::time_t modified,
                              bool folder) {
    Block block{};
    // A name of up to 100 bytes stands alone; a longer one is split at a '/' into a prefix of
    // up to 155 bytes and the rest.
    std::string_view prefix;
    std::string_view name = path;
    if (name.size() > 100) {
        const size_t split = path.rfind('/', 155);
        if (split == std::string_view::npos || path.size() - split - 1 > 100 || split == 0)
            return std::nullopt;
        prefix = path.substr(0, split);
        name = path.substr(split + 1);
    }
    putText(block, 0, name);
    if (!putOctal(block, 100, 8, folder ? 0755 : 0644) || !putOctal(block, 108, 8, 0) ||
        !putOctal(block, 116, 8, 0) || !putOctal(block, 124, 12, size) ||
        !putOctal(block, 136, 12, static_cast<uint64_t>(modified < 0 ? 0 : modified)))
        return std::nullopt;
    block[156] = folder ? '5' : '0';
    putText(block, 257,
            std::string_view("ustar\0"
                             "00",
                             8));
    putText(block, 345, prefix);
    // The checksum counts its own field as eight blanks.
    std::memset(block.data() + 148, ' ', 8);
    unsigned sum = 0;
    for (const char c : block)
        sum += static_cast<unsigned char>(c);
    char digits[8];
    std::snprintf(digits, sizeof digits, "%06o", sum);
    std::memcpy(block.data() + 148, digits, 7);  // six digits and a NUL; the blank stays
    return block;
}

}  // namespace

Outcome writeTarGz(const std::string& folder, const std::vector<ArchiveEntry>& entries,
                   const ByteSink& out) {
    if (!isArchiveName(folder))
        return fail("archive: no folder name \"" + folder + "\"");
    DeflateStream gzip(DeflateWrapper::Gzip, out);
    static const Block empty{};
    const auto writeBlock = [&gzip](const Block& block) {
        return gzip.write({block.data(), block.size()});
    };

    const std::time_t folderTime = entries.empty() ? 0 : entries.front().modified;
    const std::optional<Block> folderHeader = headerOf(folder + "/", 0, folderTime, true);
    if (!folderHeader)
        return fail("archive: the folder name does not fit a tar: " + folder);
    if (Outcome written = writeBlock(*folderHeader); !written)
        return written;

    for (const ArchiveEntry& entry : entries) {
        if (!isArchiveName(entry.name))
            return fail("archive: no entry name \"" + entry.name + "\"");
        const std::optional<Block> header =
            headerOf(folder + "/" + entry.name, entry.size, entry.modified, false);
        if (!header)
            return fail("archive: the entry does not fit a tar: " + entry.name);
        if (Outcome written = writeBlock(*header); !written)
            return written;
        EntryCount count(entry);
        if (Outcome written = entry.content(count.sink(gzip)); !written)
            return written;
        if (Outcome whole = count.check(); !whole)
            return whole;
        const size_t tail = static_cast<size_t>(entry.size % blockBytes);
        if (tail != 0) {
            if (Outcome written = gzip.write({empty.data(), blockBytes - tail}); !written)
                return written;
        }
    }
    for (int end = 0; end < 2; ++end) {
        if (Outcome written = writeBlock(empty); !written)
            return written;
    }
    return gzip.finish();
}

}  // namespace vorna
