#pragma once
// Keeps secrets out of what leaves the program: every occurrence of a secret in a stream of
// pieces is masked with as many '*' as it has bytes, so an entry keeps the size announced for
// it, also where a secret is split between two pieces.
#include <string>
#include <string_view>
#include <vector>

#include "core/compression/deflate_stream.h"

namespace vorna {

class Redactor {
  public:
    // Empty secrets are ignored.
    Redactor(std::vector<std::string> secrets, ByteSink out);

    Outcome write(std::string_view piece);
    // Hands over what is still held back.
    Outcome finish();

    // How many secrets were masked so far.
    size_t masked() const { return masked_; }

  private:
    void mask();

    std::vector<std::string> secrets_;
    size_t holdBack_ = 0;  // the longest secret less one byte: a secret may start there
    std::string pending_;
    size_t masked_ = 0;
    ByteSink out_;
};

}  // namespace vorna
