#pragma once
// HTTP client on libcurl. Requests run on the task pool; the result comes back through the
// main-thread queue, so callbacks always run on the main thread, in a later frame than the
// call. Every request has a timeout (kDefaultTimeout when none is given). Only http and
// https are spoken, redirects included (at most 5).
#include <functional>
#include <string>
#include <string_view>

namespace eng {

enum class HttpError {
  None = 0,      // a response arrived with a status below 400
  InvalidUrl,    // not an http(s) address, or malformed
  Unresolved,    // the host name did not resolve
  Refused,       // nothing accepted the connection
  Timeout,       // no complete answer within the timeout
  Network,       // another transport failure (reset, TLS, too large a body, ...)
  Status,        // the server answered with a status of 400 or more
};
const char* ToString(HttpError e);

struct HttpResult {
  int status = 0;         // HTTP status; 0 when no response arrived
  std::string body;       // empty for HEAD
  HttpError error = HttpError::None;
  std::string errorText;  // empty on success
  bool succeeded() const { return error == HttpError::None; }
};

class Http {
 public:
  static constexpr double kDefaultTimeout = 10.0;
  // Bodies above this are cut off as a Network failure (a remote document is small).
  static constexpr size_t kMaxBodyBytes = 8u << 20;
  using Callback = std::function<void(const HttpResult&)>;

  static void Head(std::string url, double timeoutSeconds, Callback done);
  static void Get(std::string url, double timeoutSeconds, Callback done);
  // Blocking form, for code already running on a task thread.
  static HttpResult Perform(std::string_view method, const std::string& url, double timeoutSeconds);
};

}  // namespace eng
