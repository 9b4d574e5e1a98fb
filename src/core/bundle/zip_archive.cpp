// The zip: per entry a local header, the deflated bytes and a data descriptor with the sizes
// and CRC known only afterwards; then the central directory. Names are marked UTF-8.
#include <limits>
#include <string>

#include "core/bundle/archive.h"
#include "core/bundle/entry_check.h"

namespace vorna {

namespace {

constexpr uint16_t versionNeeded = 20;                     // deflate
constexpr uint16_t generalFlags = (1u << 3) | (1u << 11);  // data descriptor, UTF-8 names
constexpr uint16_t methodDeflate = 8;
// The zip's size and offset fields are 32 bits wide, and the value with every bit set is reserved
// there as the mark of a zip64 archive. The checks below therefore compare with >=, so 4294967294
// is the largest number written.
constexpr uint64_t largestSize = std::numeric_limits<uint32_t>::max();

// Low byte first, as zip wants it, whatever the byte order of the machine: 0x0806 becomes the
// bytes 06 08.
void put16(std::string& out, uint16_t value) {
    out += static_cast<char>(value & 0xff);
    out += static_cast<char>(value >> 8);
}

void put32(std::string& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out += static_cast<char>((value >> shift) & 0xff);
}

// The MS-DOS time and date of a moment in local time; 1980-01-01 for anything before.
std::pair<uint16_t, uint16_t> dosTimeAndDate(std::time_t moment) {
    const std::tm local = platform::localTime(moment).calendar;
    // tm_year counts from 1900, so 80 is 1980, where the MS-DOS date begins. An earlier year would
    // make the shifted difference negative. The fallback is month 1, day 1, at midnight.
    if (local.tm_year < 80)
        return {0, static_cast<uint16_t>((1 << 5) | 1)};
    // Five bits of hour, six of minute, five of seconds halved: 13:03:55 gives 13 << 11 | 3 << 5 |
    // 27 = 26747, which reads back as 13:03:54.
    const auto time =
        static_cast<uint16_t>(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2);
    // Years since 1980, then four bits of month and five of day: 2024-03-03 gives 44 << 9 | 3 << 5
    // | 3 = 22627.
    const auto date =
        static_cast<uint16_t>((local.tm_year - 80) << 9 | (local.tm_mon + 1) << 5 | local.tm_mday);
    return {time, date};
}

// What the central directory repeats of each entry.
struct Written {
    std::string name;
    uint16_t time = 0;
    uint16_t date = 0;
    uint32_t crc = 0;
    // Kept in 64 bits so that writeZip can compare them with the limit before the headers narrow
    // them to 32.
    uint64_t compressed = 0;
    uint64_t size = 0;
    // Where the entry's local header begins, counted from the archive's first byte.
    uint64_t offset = 0;
};

// The archive's output, counting the bytes for the offsets.
class Output {
  public:
    // Only a reference is kept: the sink must outlive this object.
    explicit Output(const ByteSink& out) : out_(out) {}
    Outcome write(std::string_view piece) {
        // Counted before the sink answers, so a refused piece is included. writeZip returns at the
        // first error and never uses such a count.
        written_ += piece.size();
        return out_(piece);
    }
    uint64_t written() const { return written_; }

  private:
    const ByteSink& out_;
    uint64_t written_ = 0;
};

// An entry's bytes: their CRC, then through deflate into the output.
class EntryStream {
  public:
    // The deflated bytes go through the same Output as the headers, which lets writeZip take the
    // compressed size as a difference of two counts.
    explicit EntryStream(Output& output)
        : deflate_(DeflateWrapper::Raw,
                   [&output](std::string_view piece) { return output.write(piece); }) {}
    Outcome write(std::string_view piece) {
        // The CRC covers the bytes before compression, so it must see the piece as it came in.
        crc_ = crc32Over(crc_, piece);
        return deflate_.write(piece);
    }
    Outcome finish() { return deflate_.finish(); }
    uint32_t crc() const { return crc_; }

  private:
    DeflateStream deflate_;
    uint32_t crc_ = 0;
};

std::string localHeader(const Written& entry) {
    std::string header;
    put32(header, 0x04034b50);
    put16(header, versionNeeded);
    put16(header, generalFlags);
    put16(header, methodDeflate);
    put16(header, entry.time);
    put16(header, entry.date);
    // The sink takes bytes only in order, so nothing can be filled in here later; bit 3 of
    // generalFlags tells a reader to look behind the data.
    put32(header, 0);  // CRC and sizes follow the data
    put32(header, 0);
    put32(header, 0);
    put16(header, static_cast<uint16_t>(entry.name.size()));
    put16(header, 0);
    return header + entry.name;
}

std::string dataDescriptor(const Written& entry) {
    std::string descriptor;
    put32(descriptor, 0x08074b50);
    put32(descriptor, entry.crc);
    put32(descriptor, static_cast<uint32_t>(entry.compressed));
    put32(descriptor, static_cast<uint32_t>(entry.size));
    return descriptor;
}

std::string centralHeader(const Written& entry) {
    std::string header;
    put32(header, 0x02014b50);
    put16(header, versionNeeded);  // made by: MS-DOS, version 2.0
    put16(header, versionNeeded);
    put16(header, generalFlags);
    put16(header, methodDeflate);
    put16(header, entry.time);
    put16(header, entry.date);
    put32(header, entry.crc);
    put32(header, static_cast<uint32_t>(entry.compressed));
    put32(header, static_cast<uint32_t>(entry.size));
    put16(header, static_cast<uint16_t>(entry.name.size()));
    put16(header, 0);  // extra field
    put16(header, 0);  // comment
    put16(header, 0);  // disk
    put16(header, 0);  // internal attributes
    put32(header, 0);  // external attributes
    put32(header, static_cast<uint32_t>(entry.offset));
    return header + entry.name;
}

}  // namespace

Outcome writeZip(const std::string& folder, const std::vector<ArchiveEntry>& entries,
                 const ByteSink& out) {
    if (!isArchiveName(folder))
        return fail("archive: no folder name \"" + folder + "\"");
    // 0xffff in the end record's 16-bit counts is zip64's mark as well, so 65534 entries are the
    // most.
    if (entries.size() >= 0xffff)
        return fail("archive: too many entries for a zip");
    Output output(out);
    std::vector<Written> written;
    for (const ArchiveEntry& entry : entries) {
        if (!isArchiveName(entry.name))
            return fail("archive: no entry name \"" + entry.name + "\"");
        Written record;
        record.name = folder + "/" + entry.name;
        if (entry.size >= largestSize || record.name.size() > 0xffff ||
            output.written() >= largestSize)
            return fail("archive: the entry does not fit a zip: " + entry.name);
        std::tie(record.time, record.date) = dosTimeAndDate(entry.modified);
        record.size = entry.size;
        record.offset = output.written();
        if (Outcome done = output.write(localHeader(record)); !done)
            return done;

        // Taken after the local header, so its bytes do not count as compressed data.
        const uint64_t dataStart = output.written();
        // A fresh stream for each entry: its deflate data must be readable alone, and its CRC
        // starts from 0.
        EntryStream stream(output);
        EntryCount count(entry);
        if (Outcome done = entry.content(count.sink(stream)); !done)
            return done;
        if (Outcome whole = count.check(); !whole)
            return whole;
        // The compressor holds bytes back until it is finished, so the compressed size is right
        // only after this.
        if (Outcome done = stream.finish(); !done)
            return done;
        record.crc = stream.crc();
        record.compressed = output.written() - dataStart;
        // Checked again because deflate can make incompressible data slightly larger: a size that
        // passed above does not prove that this one fits.
        if (record.compressed >= largestSize)
            return fail("archive: the entry does not fit a zip: " + entry.name);
        if (Outcome done = output.write(dataDescriptor(record)); !done)
            return done;
        written.push_back(std::move(record));
    }

    const uint64_t directoryStart = output.written();
    for (const Written& record : written) {
        if (Outcome done = output.write(centralHeader(record)); !done)
            return done;
    }
    // Taken before the end record is written, which is not part of the directory.
    const uint64_t directorySize = output.written() - directoryStart;
    if (directoryStart >= largestSize || directorySize >= largestSize)
        return fail("archive: too large for a zip");
    std::string end;
    put32(end, 0x06054b50);
    put16(end, 0);  // this disk
    put16(end, 0);  // the directory's disk
    // The entries on this disk, then those in the whole archive: the same number, as there is one
    // disk.
    put16(end, static_cast<uint16_t>(written.size()));
    put16(end, static_cast<uint16_t>(written.size()));
    put32(end, static_cast<uint32_t>(directorySize));
    put32(end, static_cast<uint32_t>(directoryStart));
    put16(end, 0);  // comment
    return output.write(end);
}

}  // namespace vorna
