#pragma once
// Runs a pass on a thread of its own, started with the first request. A request that arrives
// while another is still pending is merged with it, so at most one pass is ever waiting.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace vorna {

class Housekeeper {
  public:
    explicit Housekeeper(std::function<void()> pass);
    ~Housekeeper();  // lets a running pass finish, drops a pending one
    Housekeeper(const Housekeeper&) = delete;
    Housekeeper& operator=(const Housekeeper&) = delete;

    void request();

    // Blocks until no pass is pending or running (tests use it to look at the result).
    void waitIdle();

  private:
    void run();

    std::function<void()> pass_;
    std::mutex lock_;
    std::condition_variable changed_;
    bool pending_ = false;
    bool running_ = false;
    bool stopping_ = false;
    bool started_ = false;
    std::thread worker_;
};

}  // namespace vorna
