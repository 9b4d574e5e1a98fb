/*
 * Answers GET requests from a table of scripted answers, so that downloads can be tested against
 * redirects, packed bodies and broken connections. Tests fill the table through serve() and
 * serveAfterRedirects(). The handler set in the constructor notes the request, copies the matching
 * answer and lets answerWith() shape the response. The table and the notes are shared by the test
 * and the server's threads, so each access takes lock_.
 */
#include "support/fake_download_server.h"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>

namespace vorna::test {

namespace {

// Never a type the server would compress on its own when the client offers gzip.
constexpr const char* contentType = "application/octet-stream";

void answerWith(const FakeDownloadServer::Answer& answer, httplib::Response& res) {
    using Delivery = FakeDownloadServer::Delivery;
    res.status = answer.status;
    if (!answer.location.empty())
        res.set_header("Location", answer.location);
    switch (answer.delivery) {
        case Delivery::Plain:
            res.set_content(answer.body, contentType);
            break;
        case Delivery::Chunked:
            // The body is captured by value because the server calls the provider after the
            // handler has returned, when answer no longer exists.
            res.set_chunked_content_provider(
                contentType, [body = answer.body](size_t offset, httplib::DataSink& sink) {
                    if (offset < body.size()) {
                        // Two chunks, so the body really arrives in pieces.
                        const size_t half = (body.size() + 1) / 2;
                        // Half is rounded up so that two chunks are enough: 5 bytes go out as 3
                        // and 2, and the call at offset 5 ends the body. Rounded down, they would
                        // need a third.
                        const size_t size = std::min(half, body.size() - offset);
                        sink.write(body.data() + offset, size);
                    } else {
                        sink.done();
                    }
                    return true;
                });
            break;
        case Delivery::Gzip:
            // Sent packed whether or not the client offered gzip.
            res.set_header("Content-Encoding", "gzip");
            res.set_content(gzipped(answer.body), contentType);
            break;
        case Delivery::CutShort:
            // The full size is declared but half is sent: of 10 promised bytes the client gets 5
            // before the connection drops.
            res.set_content_provider(
                answer.body.size(), contentType,
                [body = answer.body](size_t offset, size_t /*length*/, httplib::DataSink& sink) {
                    if (offset == 0)
                        sink.write(body.data(), body.size() / 2);
                    return false;  // drops the connection
                });
            break;
    }
}

}  // namespace

std::string gzipped(std::string_view text) {
    z_stream stream{};
    // 15 is the largest window, and adding 16 makes zlib write a gzip header and trailer in place
    // of its own.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK) {
        throw std::runtime_error("deflateInit2");
    }
    // deflateBound() gives the largest size the packed text can have, so a single deflate() call
    // with Z_FINISH can complete it.
    std::string packed(deflateBound(&stream, static_cast<uLong>(text.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(packed.data());
    stream.avail_out = static_cast<uInt>(packed.size());
    const int status = deflate(&stream, Z_FINISH);
    packed.resize(stream.total_out);
    deflateEnd(&stream);
    // Checked after deflateEnd(), so the throw does not leak the stream's memory.
    if (status != Z_STREAM_END)
        throw std::runtime_error("deflate");
    return packed;
}

FakeDownloadServer::FakeDownloadServer() {
    server_.routes().Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
        // Stands for paths that are not in the table. The page gives a client that overlooks the
        // status something to mistake for a download.
        Answer answer(
            404, "<html><body><h1>404 Not Found</h1>" + std::string(4000, '.') + "</body></html>");
        {
            const std::lock_guard guard(lock_);
            requests_.push_back(req.path);
            lastAcceptEncoding_ = req.get_header_value("Accept-Encoding");
            if (const auto found = answers_.find(req.path); found != answers_.end()) {
                // Copied under the lock, so the response is built outside it and a later serve()
                // cannot change it halfway.
                answer = found->second;
            }
        }
        answerWith(answer, res);
    });
    server_.start();
}

FakeDownloadServer::~FakeDownloadServer() {
    server_.stop();
}

void FakeDownloadServer::serve(const std::string& path, Answer answer) {
    const std::lock_guard guard(lock_);
    answers_[path] = std::move(answer);
}

void FakeDownloadServer::serveAfterRedirects(const std::string& path, int hops, Answer answer) {
    // With 2 hops, /2 leads to /1 and /1 to /0, which holds the answer. With 0 the loop adds
    // nothing and /0 answers directly.
    for (int n = 1; n <= hops; ++n) {
        serve(path + "/" + std::to_string(n),
              Answer(302, "moved", Delivery::Plain, url(path + "/" + std::to_string(n - 1))));
    }
    serve(path + "/0", std::move(answer));
}

std::string FakeDownloadServer::url(std::string_view path) const {
    return server_.url(path);
}

std::vector<std::string> FakeDownloadServer::requests() const {
    const std::lock_guard guard(lock_);
    // The copy is made before guard is released, so the caller's list no longer changes.
    return requests_;
}

std::string FakeDownloadServer::lastAcceptEncoding() const {
    const std::lock_guard guard(lock_);
    return lastAcceptEncoding_;
}

}  // namespace vorna::test
