#pragma once
// A stand-in for the desktop's notification service on a (private) session bus: it owns
// org.freedesktop.Notifications, answers GetCapabilities and Notify as a notification daemon
// does, and keeps every notification it was given.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct sd_bus;

namespace vorna::test {

class FakeNotifications {
  public:
    struct Notification {
        std::string appName;
        uint32_t replacesId = 0;
        std::string appIcon;
        std::string summary;
        std::string body;
        std::vector<std::string> hints;  // the hints' names
        int imageWidth = 0;              // of the image-data hint
        int imageHeight = 0;
        size_t imageBytes = 0;
        uint8_t urgency = 0;
        uint32_t id = 0;  // the id it answered
    };

    // Serves on the bus at address; bodyMarkup: whether it says it reads markup in bodies.
    FakeNotifications(const std::string& address, bool bodyMarkup = false);
    ~FakeNotifications();
    FakeNotifications(const FakeNotifications&) = delete;
    FakeNotifications& operator=(const FakeNotifications&) = delete;

    bool serving() const { return serving_; }
    std::vector<Notification> received() const;
    bool bodyMarkup() const { return bodyMarkup_; }
    // Keeps one (the service's thread calls it); returns its id, a new one unless it replaces.
    uint32_t keep(Notification notification);

  private:
    void serve(std::stop_token stop);

    bool bodyMarkup_;
    ::sd_bus* bus_ = nullptr;
    std::atomic<bool> serving_ = false;
    mutable std::mutex lock_;
    std::vector<Notification> received_;
    uint32_t lastId_ = 0;
    std::jthread thread_;
};

}  // namespace vorna::test
