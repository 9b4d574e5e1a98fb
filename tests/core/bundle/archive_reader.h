#pragma once
// Reading back the archives the program writes, with checks of their layout, so the tests
// look at what a user's tar or unzip would see.
#include <cstdint>
#include <map>
#include <string>

namespace vorna::test {

struct ReadArchive {
    std::map<std::string, std::string> files;  // full path inside -> bytes
    std::map<std::string, std::string> folders;
    std::string error;  // empty when the layout held
    std::string raw;    // the whole archive unpacked (a tar) or its entries one after another
};

// A gzip-compressed ustar archive: every header's checksum and magic checked, sizes followed.
ReadArchive readTarGz(const std::string& bytes);

// A zip: the central directory followed to each local header, each entry inflated and its CRC
// and sizes compared.
ReadArchive readZip(const std::string& bytes);

}  // namespace vorna::test
