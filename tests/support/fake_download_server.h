#pragma once
// A download server on 127.0.0.1 for the planet and update tests: each path answers as it was
// told, plainly, in chunks, gzip-encoded, cut short or as a redirect.
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "support/local_server.h"

namespace vorna::test {

class FakeDownloadServer {
  public:
    enum class Delivery {
        Plain,     // Content-Length and the body
        Chunked,   // no declared length
        Gzip,      // Content-Encoding gzip; the declared length is the packed size
        CutShort,  // declares the whole body, sends half of it and closes the connection
    };

    struct Answer {
        Answer(int status = 200, std::string body = {}, Delivery delivery = Delivery::Plain,
               std::string location = {})
            : status(status),
              body(std::move(body)),
              delivery(delivery),
              location(std::move(location)) {}

        int status;
        std::string body;
        Delivery delivery;
        std::string location;  // sent as Location when not empty
    };

    FakeDownloadServer();
    ~FakeDownloadServer();
    FakeDownloadServer(const FakeDownloadServer&) = delete;
    FakeDownloadServer& operator=(const FakeDownloadServer&) = delete;

    // What path answers from now on. Unknown paths answer 404 with a short page.
    void serve(const std::string& path, Answer answer);
    void serve(const std::string& path, std::string body) {
        serve(path, Answer(200, std::move(body)));
    }
    // Makes path + "/<n>" redirect to path + "/<n-1>" for n = 1..hops, and path + "/0" answer
    // with answer: the URL of path + "/<hops>" takes exactly hops redirects.
    void serveAfterRedirects(const std::string& path, int hops, Answer answer);

    std::string url(std::string_view path) const;
    // Paths requested so far, in order.
    std::vector<std::string> requests() const;
    // The Accept-Encoding of the last request, "" when it had none.
    std::string lastAcceptEncoding() const;

  private:
    mutable std::mutex lock_;
    std::map<std::string, Answer> answers_;
    std::vector<std::string> requests_;
    std::string lastAcceptEncoding_;
    LocalServer server_;  // last: stopped before the answers it reads go away
};

// The bytes of text packed in the gzip format.
std::string gzipped(std::string_view text);

}  // namespace vorna::test
