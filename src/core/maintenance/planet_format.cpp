#include "core/maintenance/planet_format.h"

#include <string>

namespace vorna {

namespace {

constexpr size_t addressLength = 5;
constexpr size_t publicKeyLength = 64;
constexpr size_t updateKeyLength = 64;
constexpr size_t signatureLength = 96;
constexpr size_t portLength = 2;

// Walks the bytes front to back; the first fault is kept and every later step does nothing.
class WorldReader {
  public:
    explicit WorldReader(std::string_view bytes) : bytes_(bytes) {}

    // Passes over a field of length bytes.
    void skip(size_t length, const char* field) {
        if (fault_.empty() && bytes_.size() - offset_ < length)
            endsInside(field);
        if (fault_.empty())
            offset_ += length;
    }

    // One byte; 0 once a fault was found.
    unsigned byte(const char* field) {
        skip(1, field);
        return fault_.empty() ? static_cast<unsigned char>(bytes_[offset_ - 1]) : 0;
    }

    // Records a fault of the field that starts at the byte just read.
    void wrong(const std::string& what) {
        if (fault_.empty())
            fault_ = "byte " + std::to_string(offset_ - 1) + ": " + what;
    }

    void atEnd() {
        if (fault_.empty() && offset_ != bytes_.size()) {
            fault_ = std::to_string(bytes_.size() - offset_) + " bytes follow the end at byte " +
                     std::to_string(offset_);
        }
    }

    bool ok() const { return fault_.empty(); }
    const std::string& fault() const { return fault_; }

  private:
    void endsInside(const char* field) {
        fault_ = "the file ends at byte " + std::to_string(bytes_.size()) + ", inside the " + field;
    }

    std::string_view bytes_;
    size_t offset_ = 0;
    std::string fault_;
};

void readEndpoint(WorldReader& reader, const std::string& root) {
    switch (const unsigned family = reader.byte("endpoint type")) {
        case 0:
            return;
        case 4:
            reader.skip(4 + portLength, "IPv4 endpoint");
            return;
        case 6:
            reader.skip(16 + portLength, "IPv6 endpoint");
            return;
        default:
            if (reader.ok()) {
                reader.wrong(root + ": endpoint type " + std::to_string(family) +
                             ", neither 0, 4 nor 6");
            }
    }
}

void readRoot(WorldReader& reader, unsigned index) {
    const std::string root = "root " + std::to_string(index + 1);
    reader.skip(addressLength, "root's address");
    if (const unsigned type = reader.byte("root's identity type"); type != 0 && reader.ok())
        reader.wrong(root + ": identity type " + std::to_string(type) + ", not 0");
    reader.skip(publicKeyLength, "root's public key");
    if (const unsigned secret = reader.byte("root's private-key length");
        secret != 0 && reader.ok())
        reader.wrong(root + ": a private key of " + std::to_string(secret) + " bytes");
    const unsigned endpoints = reader.byte("root's endpoint count");
    for (unsigned e = 0; e < endpoints && reader.ok(); ++e)
        readEndpoint(reader, root);
}

}  // namespace

Outcome checkPlanetFormat(std::string_view bytes) {
    WorldReader reader(bytes);
    const unsigned type = reader.byte("type");
    if (reader.ok() && type != worldTypePlanet && type != worldTypeMoon)
        reader.wrong("type " + std::to_string(type) + ", neither 1 (planet) nor 127 (moon)");
    reader.skip(8, "world id");
    reader.skip(8, "timestamp");
    reader.skip(updateKeyLength, "update key");
    reader.skip(signatureLength, "signature");
    const unsigned roots = reader.byte("root count");
    if (reader.ok() && roots == 0)
        reader.wrong("no root server");
    for (unsigned r = 0; r < roots && reader.ok(); ++r)
        readRoot(reader, r);
    if (type == worldTypeMoon) {
        // Room for a dictionary the service reserves and never fills: its length, 0.
        const unsigned high = reader.byte("moon's closing length");
        const unsigned low = reader.byte("moon's closing length");
        if (reader.ok() && (high != 0 || low != 0))
            reader.wrong("a moon's closing length is not 0");
    }
    reader.atEnd();
    if (!reader.ok())
        return fail("not a planet file: " + reader.fault(), ErrorKind::BadAnswer);
    return {};
}

}  // namespace vorna
