// What a test socket does alike on every system: owning its socket. The socket calls are in
// test_listener_posix.cpp and test_listener_win.cpp.
#include "support/test_listener.h"

#include <utility>

namespace vorna::test {

TestSocket::TestSocket(TestSocket&& other) noexcept : socket_(std::exchange(other.socket_, none)) {}

TestSocket& TestSocket::operator=(TestSocket&& other) noexcept {
    if (this != &other) {
        close();
        socket_ = std::exchange(other.socket_, none);
    }
    return *this;
}

TestSocket::~TestSocket() {
    close();
}

}  // namespace vorna::test
