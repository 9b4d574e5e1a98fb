/*
 * Unpacks tar.gz and zip archives held in memory so that tests can look at their contents. Both
 * readers inflate through one helper, check the format's own sums and offsets on the way, and
 * collect files by name. The first problem ends the reading and goes into the archive's error
 * text, with the entries read so far kept. An empty error therefore means that the whole archive
 * was read.
 */
#include "archive_reader.h"

#include <algorithm>
#include <cstring>

#include "core/compression/deflate_stream.h"

namespace vorna::test {

namespace {

// On failure error is set and the output so far returned. Success leaves error as it was, so
// callers pass it in empty.
std::string inflated(const std::string& bytes, DeflateWrapper wrapper, std::string& error) {
    std::string out;
    InflateStream inflate(wrapper, [&out](std::string_view piece) {
        out.append(piece);
        return Outcome{};
    });
    Outcome done = inflate.write(bytes);
    if (done)
        done = inflate.finish();
    if (!done)
        error = done.error().text;
    return out;
}

// Stops at the first character that isn't an octal digit, such as the closing NUL or blank:
// "0000644" gives 420.
uint64_t octal(const char* field, size_t width) {
    uint64_t value = 0;
    for (size_t i = 0; i < width && field[i] >= '0' && field[i] <= '7'; ++i)
        value = value * 8 + static_cast<uint64_t>(field[i] - '0');
    return value;
}

// Little-endian, so it starts at the last byte: 50 4b 05 06 gives 0x06054b50. The caller makes
// sure that the bytes are there.
uint32_t le(const std::string& bytes, size_t at, int width) {
    uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
    return value;
}

}  // namespace

ReadArchive readTarGz(const std::string& bytes) {
    ReadArchive archive;
    archive.raw = inflated(bytes, DeflateWrapper::Gzip, archive.error);
    const std::string& tar = archive.raw;
    if (!archive.error.empty())
        return archive;
    size_t at = 0;
    while (at + 512 <= tar.size()) {
        const char* header = tar.data() + at;
        // Blocks of zeros mark the end of a tar and hold no entry.
        if (std::all_of(header, header + 512, [](char c) { return c == 0; })) {
            at += 512;
            continue;
        }
        unsigned sum = 0;
        // The checksum is made with its own eight bytes counted as blanks.
        for (size_t i = 0; i < 512; ++i)
            sum += (i >= 148 && i < 156) ? ' ' : static_cast<unsigned char>(header[i]);
        if (sum != octal(header + 148, 8) || std::memcmp(header + 257,
                                                         "ustar\0"
                                                         "00",
                                                         8) != 0) {
            archive.error = "bad header at " + std::to_string(at);
            return archive;
        }
        std::string name(header, strnlen(header, 100));
        const std::string prefix(header + 345, strnlen(header + 345, 155));
        if (!prefix.empty())
            name = prefix + "/" + name;
        const uint64_t size = octal(header + 124, 12);
        at += 512;
        if (at + size > tar.size()) {
            archive.error = "entry past the end: " + name;
            return archive;
        }
        // Type '5' is a folder, kept with the seven digits of its mode.
        if (header[156] == '5')
            archive.folders[name] = std::string(header + 100, 7);
        else
            archive.files[name] = tar.substr(at, size);
        // Content is padded to whole blocks: 700 bytes take up 1024.
        at += (size + 511) / 512 * 512;
    }
    if (at != tar.size())
        archive.error = "trailing bytes";
    return archive;
}

ReadArchive readZip(const std::string& bytes) {
    ReadArchive archive;
    // The end record is looked for only in the last 22 bytes, so an archive comment after it is
    // refused.
    if (bytes.size() < 22 || le(bytes, bytes.size() - 22, 4) != 0x06054b50) {
        archive.error = "no end of central directory";
        return archive;
    }
    const size_t end = bytes.size() - 22;
    const uint32_t count = le(bytes, end + 10, 2);
    size_t at = le(bytes, end + 16, 4);
    // The directory must end exactly where the end record starts.
    if (at + le(bytes, end + 12, 4) != end) {
        archive.error = "directory size and offset disagree";
        return archive;
    }
    for (uint32_t i = 0; i < count; ++i) {
        if (at + 46 > end || le(bytes, at, 4) != 0x02014b50) {
            archive.error = "bad central header";
            return archive;
        }
        const uint32_t crc = le(bytes, at + 16, 4);
        const uint32_t compressed = le(bytes, at + 20, 4);
        const uint32_t size = le(bytes, at + 24, 4);
        const uint32_t nameLength = le(bytes, at + 28, 2);
        const size_t local = le(bytes, at + 42, 4);
        const std::string name = bytes.substr(at + 46, nameLength);
        at += 46 + nameLength + le(bytes, at + 30, 2) + le(bytes, at + 32, 2);
        if (local + 30 > bytes.size() || le(bytes, local, 4) != 0x04034b50 ||
            bytes.substr(local + 30, le(bytes, local + 26, 2)) != name) {
            archive.error = "bad local header of " + name;
            return archive;
        }
        // The local header has its own extra field, whose length may differ from the directory's.
        const size_t data = local + 30 + le(bytes, local + 26, 2) + le(bytes, local + 28, 2);
        std::string error;
        const std::string content =
            inflated(bytes.substr(data, compressed), DeflateWrapper::Raw, error);
        // A descriptor with signature and checksum must follow the data.
        const size_t descriptor = data + compressed;
        if (!error.empty() || content.size() != size || crc32Over(0, content) != crc ||
            le(bytes, descriptor, 4) != 0x08074b50 || le(bytes, descriptor + 4, 4) != crc) {
            archive.error = "bad data of " + name + " " + error;
            return archive;
        }
        archive.files[name] = content;
        archive.raw += content;
    }
    return archive;
}

}  // namespace vorna::test
