/*
 * Runs blocking libcurl transfers and turns their outcome into an HttpResult. Head and Get go
 * through Start, which runs Perform on a pool task and posts the result to the main thread, where
 * the callback fires only if no engine reset came in between. Perform can also be called directly;
 * it keeps its handle, buffer and options local, so calls share only the one-time curl setup.
 */
#include "engine/device/http.h"

#include <curl/curl.h>

#include <atomic>
#include <memory>
#include <mutex>

#include "engine/core/event.h"
#include "engine/core/tasks.h"

namespace eng {
namespace {

// Perform can run on several task threads at once, so call_once makes the first one do the global
// setup while the others wait for it.
void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Sink {
  std::string body;
  // Tells an abort by OnData apart from other write errors, since curl reports the same code for
  // both.
  bool tooLarge = false;
};

size_t OnData(char* ptr, size_t size, size_t n, void* user) {
  auto* s = static_cast<Sink*>(user);
  size_t len = size * n;
  // Checked before appending, so the body never grows past the limit; a body of exactly
  // kMaxBodyBytes still passes.
  if (s->body.size() + len > Http::kMaxBodyBytes) {
    s->tooLarge = true;
    return 0;  // makes curl stop with a write error
  }
  s->body.append(ptr, len);
  return len;
}

HttpError MapCurl(CURLcode c) {
  switch (c) {
    case CURLE_OK: return HttpError::None;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT: return HttpError::InvalidUrl;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return HttpError::Unresolved;
    case CURLE_COULDNT_CONNECT: return HttpError::Refused;
    case CURLE_OPERATION_TIMEDOUT: return HttpError::Timeout;
    default: return HttpError::Network;
  }
}

// Bumped on every engine reset: a request started before a reset must not call back into
// the new engine, even when its result is posted after the reset.
std::atomic<uint64_t>& Epoch() {
  static std::atomic<uint64_t>* e = [] {
    auto* v = new std::atomic<uint64_t>(1);
    // The counter is heap-allocated and never deleted here, so a task that finishes late can still
    // load it.
    detail::RegisterStaticReset(v, [v] { v->fetch_add(1); });
    return v;
  }();
  return *e;
}

void Start(std::string method, std::string url, double timeout, Http::Callback done) {
  // Taken on the calling side before queuing; reading it inside the task could pick up the epoch
  // after a reset and let a stale callback through.
  const uint64_t epoch = Epoch().load();
  Tasks::RunOpenEnded([method = std::move(method), url = std::move(url), timeout, done = std::move(done), epoch]() mutable {
    // Shared so that copying the posted closure does not copy the body.
    auto result = std::make_shared<HttpResult>(Http::Perform(method, url, timeout));
    MainThread::Post([done = std::move(done), result, epoch] {
      if (epoch == Epoch().load() && done) done(*result);
    });
  });
}

}  // namespace

const char* ToString(HttpError e) {
  switch (e) {
    case HttpError::None: return "None";
    case HttpError::InvalidUrl: return "InvalidUrl";
    case HttpError::Unresolved: return "Unresolved";
    case HttpError::Refused: return "Refused";
    case HttpError::Timeout: return "Timeout";
    case HttpError::Network: return "Network";
    case HttpError::Status: return "Status";
  }
  return "Network";
}

HttpResult Http::Perform(std::string_view method, const std::string& url, double timeoutSeconds) {
  GlobalInit();
  HttpResult r;
  // Curl takes a timeout of 0 as no limit, so zero and negative values become the default.
  if (timeoutSeconds <= 0) timeoutSeconds = kDefaultTimeout;
  const long timeoutMs = static_cast<long>(timeoutSeconds * 1000.0 + 0.5);
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> h(curl_easy_init(), &curl_easy_cleanup);
  if (!h) {
    r.error = HttpError::Network;
    r.errorText = "could not create a request";
    return r;
  }
  Sink sink;
  char errbuf[CURL_ERROR_SIZE] = {0};
  CURL* c = h.get();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);  // required with timeouts on worker threads
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, timeoutMs);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &OnData);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(c, CURLOPT_USERAGENT, "patrol/1");
  if (method == "HEAD") curl_easy_setopt(c, CURLOPT_NOBODY, 1L);

  CURLcode rc = curl_easy_perform(c);
  long status = 0;
  // Read even after a failure: a transfer that times out in mid-body keeps its status, say 200,
  // beside the Timeout error.
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  r.status = static_cast<int>(status);
  if (rc != CURLE_OK) {
    r.error = sink.tooLarge ? HttpError::Network : MapCurl(rc);
    r.errorText = sink.tooLarge ? "response body too large" : (errbuf[0] ? errbuf : curl_easy_strerror(rc));
    r.body.clear();
    return r;
  }
  r.body = std::move(sink.body);
  // Curl itself counts a 404 as a completed transfer, so it is turned into an error here; the body
  // stays available.
  if (r.status >= 400) {
    r.error = HttpError::Status;
    r.errorText = "HTTP " + std::to_string(r.status);
  }
  return r;
}

void Http::Head(std::string url, double timeoutSeconds, Callback done) {
  Start("HEAD", std::move(url), timeoutSeconds, std::move(done));
}
void Http::Get(std::string url, double timeoutSeconds, Callback done) {
  Start("GET", std::move(url), timeoutSeconds, std::move(done));
}

}  // namespace eng
