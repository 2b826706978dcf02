/*
 * Sends HTTP requests with basic authentication through libcurl, each on its own easy handle that
 * is released when the call returns, so no connection is carried over to the next call. GET and
 * POST share one blocking path that gathers the body under an overall time limit. A stream blocks
 * as well, but hands bytes to the caller's sink as they arrive, until a callback stops it, the
 * server ends or refuses it, or it falls silent. Failures come back in the returned value.
 */
#include "client/http/curl_transport.h"

#include <curl/curl.h>

#include <thread>
#include <utility>

namespace Pebblon::Http {

namespace {

// Bodies of replies this client reads are short; a longer one is cut here.
constexpr std::size_t MOST_REPLY_BYTES = 1u << 20;

// One easy handle with what every call shares.
struct Handle {
    CURL* curl = curl_easy_init();
    curl_slist* headers = nullptr;
    char error[CURL_ERROR_SIZE] = {};

    // libcurl copies string options, so a temporary `url` may die after this. When no handle could
    // be made, `curl` stays null and callers must check it before use.
    Handle(const std::string& url, const std::string& user, const std::string& password) {
        if (curl == nullptr) return;
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.c_str());
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, CONNECT_TIMEOUT_S);
        curl_easy_setopt(curl, CURLOPT_TCP_NODELAY, 1L);
        curl_easy_setopt(curl, CURLOPT_TCP_KEEPALIVE, 1L);
        // Keeps libcurl's timeouts from using signals, which would act on the whole process and
        // not just the calling thread.
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        // libcurl keeps this pointer, so the Handle must stay where it is; that also rules out
        // copying, which would free the handle and the list twice.
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
        // Only the schemes a server address may have.
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    }
    ~Handle() {
        curl_slist_free_all(headers);
        if (curl != nullptr) curl_easy_cleanup(curl);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    // The buffer holds the more specific message, but libcurl does not fill it for every failure;
    // the generic text for the code stands in then.
    std::string why(CURLcode code) const { return error[0] != '\0' ? error : curl_easy_strerror(code); }
};

size_t collectBody(char* data, size_t size, size_t count, void* user) {
    auto* body = static_cast<std::string*>(user);
    const size_t bytes = size * count;
    // A body of exactly 1,048,576 bytes still fits; one byte more is refused.
    if (body->size() + bytes > MOST_REPLY_BYTES) return 0;  // ends the transfer with an error
    body->append(data, bytes);
    return bytes;
}

struct StreamSink {
    const std::function<bool(std::string_view)>* sink;
    const std::function<bool()>* keepWaiting;
    long status = 0;
    bool stopped = false;
    std::string refusal;  // the body of an error reply
    CURL* curl;
};

size_t passToSink(char* data, size_t size, size_t count, void* user) {
    auto* s = static_cast<StreamSink*>(user);
    const size_t bytes = size * count;
    // The status line precedes the body, so the code is known by the first block; 0 means not
    // asked yet.
    if (s->status == 0) curl_easy_getinfo(s->curl, CURLINFO_RESPONSE_CODE, &s->status);
    if (s->status != 200) {
        // An error reply is read for its detail only: one that never ends
        // must not keep the stream open.
        if (s->refusal.size() + bytes > MOST_REPLY_BYTES) return 0;
        s->refusal.append(data, bytes);
        return bytes;
    }
    if (!(*s->sink)(std::string_view(data, bytes))) {
        // Returning 0 makes libcurl report a write error; this flag lets stream() tell a wanted
        // stop from a failure.
        s->stopped = true;
        return 0;
    }
    return bytes;
}

// libcurl asks about once a second, with or without bytes coming.
int askKeepWaiting(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* s = static_cast<StreamSink*>(user);
    if ((*s->keepWaiting)()) return 0;
    s->stopped = true;
    return 1;  // aborts the transfer
}

}  // namespace

CurlTransport::CurlTransport(std::string baseUrl, std::string user, std::string password,
                             std::chrono::milliseconds requestTimeout)
    : baseUrl_(std::move(baseUrl)),
      user_(std::move(user)),
      password_(std::move(password)),
      requestTimeout_(requestTimeout) {
    while (!baseUrl_.empty() && baseUrl_.back() == '/') baseUrl_.pop_back();
    curl_global_init(CURL_GLOBAL_DEFAULT);
}

CurlTransport::~CurlTransport() { curl_global_cleanup(); }

HttpReply CurlTransport::get(const std::string& target) { return call(target, nullptr); }

HttpReply CurlTransport::post(const std::string& target, const std::string& jsonBody) {
    return call(target, &jsonBody);
}

HttpReply CurlTransport::call(const std::string& target, const std::string* jsonBody) {
    HttpReply reply;
    Handle h(baseUrl_ + target, user_, password_);
    if (h.curl == nullptr) {
        reply.error = "cannot start an HTTP request";
        return reply;
    }
    if (jsonBody != nullptr) {
        h.headers = curl_slist_append(h.headers, "Content-Type: application/json");
        curl_easy_setopt(h.curl, CURLOPT_HTTPHEADER, h.headers);
        // libcurl does not copy the body, so it must outlive the transfer; the explicit size keeps
        // a NUL byte from cutting it short.
        curl_easy_setopt(h.curl, CURLOPT_POSTFIELDS, jsonBody->c_str());
        curl_easy_setopt(h.curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(jsonBody->size()));
    }
    curl_easy_setopt(h.curl, CURLOPT_TIMEOUT_MS, static_cast<long>(requestTimeout_.count()));
    curl_easy_setopt(h.curl, CURLOPT_WRITEFUNCTION, collectBody);
    curl_easy_setopt(h.curl, CURLOPT_WRITEDATA, &reply.body);
    const auto started = std::chrono::steady_clock::now();
    const CURLcode code = curl_easy_perform(h.curl);
    // Taken before the result is checked, so a failed call reports its duration too.
    reply.took = std::chrono::steady_clock::now() - started;
    if (code != CURLE_OK) {
        reply.error = h.why(code);
        return reply;
    }
    // An HTTP error such as 404 is still a completed transfer: it arrives as a status, with
    // `error` left unset.
    curl_easy_getinfo(h.curl, CURLINFO_RESPONSE_CODE, &reply.status);
    return reply;
}

StreamResult CurlTransport::stream(const std::string& target, const std::function<bool(std::string_view)>& sink,
                                   const std::function<bool()>& keepWaiting) {
    StreamResult result;
    Handle h(baseUrl_ + target, user_, password_);
    if (h.curl == nullptr) {
        result.error = "cannot start an HTTP request";
        return result;
    }
    h.headers = curl_slist_append(h.headers, "Accept: text/event-stream");
    curl_easy_setopt(h.curl, CURLOPT_HTTPHEADER, h.headers);
    // Below one byte a second for the silence limit: the stream is gone.
    curl_easy_setopt(h.curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h.curl, CURLOPT_LOW_SPEED_TIME, STREAM_SILENCE_LIMIT_S);
    StreamSink s{&sink, &keepWaiting, 0, false, {}, h.curl};
    curl_easy_setopt(h.curl, CURLOPT_WRITEFUNCTION, passToSink);
    curl_easy_setopt(h.curl, CURLOPT_WRITEDATA, &s);
    curl_easy_setopt(h.curl, CURLOPT_XFERINFOFUNCTION, askKeepWaiting);
    curl_easy_setopt(h.curl, CURLOPT_XFERINFODATA, &s);
    // Without this libcurl never calls askKeepWaiting, and a quiet stream could not be stopped by
    // the caller.
    curl_easy_setopt(h.curl, CURLOPT_NOPROGRESS, 0L);
    const CURLcode code = curl_easy_perform(h.curl);
    // Must come before `code` is looked at, since a requested stop also ends the transfer with an
    // error code.
    if (s.stopped) {
        result.end = StreamEnd::Stopped;
        return result;
    }
    // passToSink never ran if no body came, so an error reply with an empty body is recognised
    // here. With no reply at all the status stays 0 and the stream counts as dropped.
    if (s.status == 0) curl_easy_getinfo(h.curl, CURLINFO_RESPONSE_CODE, &s.status);
    result.status = s.status;
    if (s.status != 0 && s.status != 200) {
        result.end = StreamEnd::Refused;
        result.error = s.refusal.substr(0, 200);
        return result;
    }
    result.end = StreamEnd::Dropped;
    result.error = code == CURLE_OK ? "the server closed the stream" : h.why(code);
    return result;
}

void CurlTransport::pause(std::chrono::milliseconds wait) { std::this_thread::sleep_for(wait); }

}  // namespace Pebblon::Http
