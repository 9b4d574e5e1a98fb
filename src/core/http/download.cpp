// The download profile: GET with redirects, proxies from the environment, gzip and verified
// certificates. Redirects are followed here rather than by libcurl so that each hop takes the
// proxy of its own scheme.
#include <charconv>
#include <string>

#include "base/text.h"
#include "core/http/curl_support.h"
#include "core/http/http_client.h"
#include "core/http/proxy_environment.h"

namespace vorna::http {

namespace {

// Ten redirects are followed and the 11th fails. The error text in downloadThrough spells the
// number out, so the two must change together.
constexpr int maxRedirects = 10;

// Other 3xx codes, such as 304, count as final answers and go to the head check.
bool isFollowedRedirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// A header line as libcurl hands it over, with its line break, or a field's value.
std::string_view withoutBlanks(std::string_view text) {
    return trimmed(text, " \t\r\n");
}

// One hop of a download: the answer being received and what became of it.
struct Hop {
    Hop(const HeadCheck& check, const BodySink& bodySink) : wantBody(check), sink(bodySink) {}

    // Held by reference, so both callables must outlive the hop. Either may be empty: an empty
    // check accepts every answer, and an empty sink drops the body.
    const HeadCheck& wantBody;
    const BodySink& sink;

    ResponseHead head;
    bool hasLocation = false;
    bool redirect = false;       // a redirect to follow; its own body is dropped
    bool headDelivered = false;  // the head check has run (for the final answer)
    bool declined = false;       // the head check did not want the body
    std::optional<Error> sinkError;

    // One transfer can bring several answers, for instance a 100 before the 200, so each status
    // line wipes what the previous head left behind.
    void startAnswer(std::string_view statusLine) {
        head = ResponseHead{};
        hasLocation = false;
        redirect = false;
        const size_t space = statusLine.find(' ');
        if (space == std::string_view::npos)
            return;
        // In "HTTP/1.1 200 OK" the space is at index 8, so the code is taken from 9 to 11. If no
        // number can be read there, status stays 0.
        const std::string_view code = statusLine.substr(space + 1, 3);
        std::from_chars(code.data(), code.data() + code.size(), head.status);
    }

    // Returns false to abort the transfer.
    bool endOfHead() {
        if (head.status >= 100 && head.status < 200)
            return true;  // an interim answer
        // A redirect code without a Location value has nowhere to lead, so it is treated as a
        // final answer.
        if (isFollowedRedirect(head.status) && hasLocation) {
            redirect = true;
            return true;
        }
        // From here on body pieces reach the sink and later header lines are ignored as trailers.
        headDelivered = true;
        if (wantBody && !wantBody(head)) {
            declined = true;
            return false;
        }
        return true;
    }

    void field(std::string_view name, std::string_view value) {
        if (equalsIgnoringAsciiCase(name, "content-length")) {
            uint64_t length = 0;
            const auto [end, error] =
                std::from_chars(value.data(), value.data() + value.size(), length);
            // The whole value must be a number that fits 64 bits: "12a" stops at the "a" and is
            // ignored, leaving declaredLength unset. With gzip this length counts packed bytes,
            // while the sink receives unpacked ones.
            if (error == std::errc() && end == value.data() + value.size() && !value.empty()) {
                head.declaredLength = length;
            }
        } else if (equalsIgnoringAsciiCase(name, "content-encoding")) {
            head.contentEncoding = std::string(value);
        } else if (equalsIgnoringAsciiCase(name, "location")) {
            hasLocation = !value.empty();
        }
    }
};

size_t onHeaderLine(char* data, size_t size, size_t count, void* target) {
    auto& hop = *static_cast<Hop*>(target);
    const size_t length = size * count;
    if (hop.headDelivered)
        return length;  // trailers after the final body
    const std::string_view line(data, length);
    if (line.starts_with("HTTP/")) {
        hop.startAnswer(line);
        return length;
    }
    const std::string_view content = withoutBlanks(line);
    // The blank line closes the head. Returning 0 instead of the line's length makes libcurl
    // abort, which is how a declined body is left unread.
    if (content.empty())
        return hop.endOfHead() ? length : 0;
    const size_t colon = content.find(':');
    if (colon != std::string_view::npos) {
        hop.field(content.substr(0, colon), withoutBlanks(content.substr(colon + 1)));
    }
    return length;
}

// libcurl calls this about once a second while it waits, and more often while data flows: a
// non-zero result aborts the transfer.
int onProgress(void* stop, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // The abort comes back from easyPerform as CURLE_ABORTED_BY_CALLBACK, which downloadThrough
    // reports as kind Stopped.
    return static_cast<const std::stop_token*>(stop)->stop_requested() ? 1 : 0;
}

size_t onBodyPiece(char* data, size_t size, size_t count, void* target) {
    auto& hop = *static_cast<Hop*>(target);
    const size_t length = size * count;
    // Pieces of a redirect's body are reported as consumed, so the transfer ends normally and the
    // redirect can then be followed.
    if (hop.redirect || !hop.headDelivered || !hop.sink)
        return length;
    auto written = hop.sink(std::string_view(data, length));
    if (!written) {
        // Kept in the hop because libcurl can only report a generic write error; downloadThrough
        // returns this one in its place.
        hop.sinkError = written.error();
        return 0;
    }
    return length;
}

}  // namespace

Result<DownloadResult> download(std::string_view url, const HeadCheck& wantBody,
                                const BodySink& sink, const DownloadControl& control) {
    return downloadThrough(programCurlApi(), url, wantBody, sink, control);
}

Result<DownloadResult> downloadThrough(const Result<CurlApi>& curlApi, std::string_view url,
                                       const HeadCheck& wantBody, const BodySink& sink,
                                       const DownloadControl& control) {
    std::string current(url);
    // Captures current by reference, so an error names the URL of the hop that failed, not the one
    // first asked for.
    const auto failWith = [&current](std::string_view cause, ErrorKind kind = ErrorKind::Other) {
        return fail(detail::failureText("GET", current, cause), kind);
    };
    auto handle = detail::newEasyHandle(curlApi);
    if (!handle)
        return failWith(handle.error().text);
    // Safe to dereference only after newEasyHandle has succeeded, since it fails when the table
    // could not be made.
    const CurlApi& api = *curlApi;
    CURL* curl = handle->get();

    // Each pass is one hop on the same handle. The options are set again each time, because the
    // URL, the proxy, the hop and the error buffer all change.
    for (int redirects = 0;;) {
        // Repeated for each hop, since a redirect's target is chosen by the server.
        if (const std::string cause = detail::unusableUrlCause(current); !cause.empty())
            return failWith(cause);
        const detail::ProxySettings proxy =
            detail::proxyFromEnvironment(detail::webScheme(current));

        Hop hop(wantBody, sink);
        char errorBuffer[CURL_ERROR_SIZE] = {};
        detail::CurlOptions option(api, curl, current, errorBuffer);
        option(CURLOPT_HTTPGET, 1L);
        option(CURLOPT_FOLLOWLOCATION, 0L);
        // Set even when empty: an empty string tells libcurl to use no proxy, whereas leaving it
        // unset would let libcurl read the environment itself.
        option(CURLOPT_PROXY, proxy.proxy.c_str());
        option(CURLOPT_NOPROXY, proxy.noProxy.c_str());
        // Without this, a proxy's reply to CONNECT would pass through onHeaderLine as a final
        // answer, and the real answer's head would then be skipped as trailers.
        option(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
        option(CURLOPT_ACCEPT_ENCODING, "gzip");
        option(CURLOPT_SSL_VERIFYPEER, 1L);
        option(CURLOPT_SSL_VERIFYHOST, 2L);
        option(CURLOPT_HEADERFUNCTION, onHeaderLine);
        option(CURLOPT_HEADERDATA, &hop);
        option(CURLOPT_WRITEFUNCTION, onBodyPiece);
        option(CURLOPT_WRITEDATA, &hop);
        // libcurl calls onProgress only when this is 0, so stop requests depend on it.
        option(CURLOPT_NOPROGRESS, 0L);
        option(CURLOPT_XFERINFOFUNCTION, onProgress);
        option(CURLOPT_XFERINFODATA, &control.stop);
        option(CURLOPT_LOW_SPEED_LIMIT, 1L);
        option(CURLOPT_LOW_SPEED_TIME, static_cast<long>(control.stallLimit.count()));
        if (option.result() != CURLE_OK)
            return failWith(detail::curlCause(api, option.result(), nullptr, current));

        const CURLcode result = api.easyPerform(curl);
        // The hop's own flags are read before result, because a declined body and a sink error
        // both reach libcurl as failed transfers.
        if (hop.declined)
            return DownloadResult{hop.head, false};
        if (hop.sinkError)
            return std::unexpected(*hop.sinkError);
        if (result == CURLE_ABORTED_BY_CALLBACK)
            return failWith("stopped", ErrorKind::Stopped);
        if (result == CURLE_OPERATION_TIMEDOUT) {
            return failWith("nothing arrived for " + std::to_string(control.stallLimit.count()) +
                                " s: the server stopped sending",
                            ErrorKind::Timeout);
        }
        if (result != CURLE_OK)
            return failWith(detail::curlCause(api, result, errorBuffer, current),
                            detail::curlKind(result));

        if (hop.redirect) {
            if (++redirects > maxRedirects)
                return failWith("stopped after 10 redirects");
            char* next = nullptr;
            // libcurl resolves a relative Location against the current URL. The string belongs to
            // the handle, so it is copied into current before the next transfer.
            api.easyGetinfo(curl, CURLINFO_REDIRECT_URL, &next);
            if (next == nullptr)
                return failWith("redirect to an unusable location");
            current = next;
            continue;
        }
        if (!hop.headDelivered && wantBody && !wantBody(hop.head)) {
            return DownloadResult{hop.head, false};
        }
        // Any final status ends up here, a 404 as well as a 200; judging it is left to the caller.
        return DownloadResult{hop.head, true};
    }
}

}  // namespace vorna::http
