/*
 * Answers HTTP requests on a loopback socket with canned replies, one connection at a time, from a
 * thread of its own. Start binds the socket and launches Loop, which polls for connections and
 * passes each to Serve, or holds it open while stalled. Stop raises a flag, joins the thread and
 * closes the socket. Routes and the request log are shared with the test's thread under mu_, while
 * the stop and stall switches are atomics. The port is known only after Start, so url is useful
 * only from then on.
 */
#include "tests/support/local_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace patrol::test {
namespace {

const char* Reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
  }
}

void SendAll(int fd, const std::string& s) {
  size_t off = 0;
  while (off < s.size()) {
    // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a vanished client
    // into an error return, where SIGPIPE would end the test process.
    ssize_t n = ::send(fd, s.data() + off, s.size() - off, MSG_NOSIGNAL);
    if (n <= 0) return;
    off += static_cast<size_t>(n);
  }
}

}  // namespace

// Destroying a std::thread that is still joinable terminates the process, so the thread is joined
// here at the latest.
LocalHttpServer::~LocalHttpServer() { Stop(); }

void LocalHttpServer::Route(std::string path, int status, std::string body, std::string contentType) {
  std::lock_guard l(mu_);
  routes_[std::move(path)] = Reply{status, std::move(body), std::move(contentType)};
}

void LocalHttpServer::Stall(bool on) { stall_ = on; }

void LocalHttpServer::Start() {
  if (listenFd_ >= 0) return;
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int one = 1;
  ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel pick a free one, which getsockname reads back below.
  addr.sin_port = 0;
  if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listenFd_, 16) != 0) {
    std::perror("LocalHttpServer: bind/listen");
    std::abort();
  }
  socklen_t len = sizeof addr;
  ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  stop_ = false;
  thread_ = std::thread([this] { Loop(); });
}

void LocalHttpServer::Stop() {
  if (listenFd_ < 0) return;
  stop_ = true;
  // The thread polls listenFd_ until it ends, so the descriptor is closed only after the join.
  if (thread_.joinable()) thread_.join();
  ::close(listenFd_);
  listenFd_ = -1;
}

std::string LocalHttpServer::url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

std::vector<LocalHttpServer::Request> LocalHttpServer::requests() const {
  std::lock_guard l(mu_);
  return requests_;
}

int LocalHttpServer::requestCount(std::string_view path) const {
  std::lock_guard l(mu_);
  int n = 0;
  // Compares the path as received, query included: "/a?v=1" is not counted under "/a".
  for (auto& r : requests_) n += r.path == path ? 1 : 0;
  return n;
}

int LocalHttpServer::UnusedPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);  // never listened on: a connect is refused
  return ntohs(addr.sin_port);
}

void LocalHttpServer::Loop() {
  std::vector<int> held;  // connections kept unanswered while stalled
  while (!stop_) {
    if (!stall_ && !held.empty()) {
      for (int fd : held) ::close(fd);
      held.clear();
    }
    pollfd p{listenFd_, POLLIN, 0};
    // The 20 ms limit bounds how long Stop waits for an idle loop and how late a lifted stall is
    // noticed.
    if (::poll(&p, 1, 20) <= 0) continue;
    int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    if (stall_) {
      held.push_back(fd);
      continue;
    }
    Serve(fd);
    ::close(fd);
  }
  for (int fd : held) ::close(fd);
}

void LocalHttpServer::Serve(int fd) {
  // Read the request head, giving a slow client at most 2 s.
  std::string head;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  char buf[4096];
  while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || stop_) return;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return;
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return;
    head.append(buf, static_cast<size_t>(n));
  }
  size_t sp1 = head.find(' ');
  // For "GET /a HTTP/1.1" the spaces are at 3 and 6, giving the method "GET" and the path "/a".
  size_t sp2 = sp1 == std::string::npos ? sp1 : head.find(' ', sp1 + 1);
  if (sp2 == std::string::npos) return;
  Request req{head.substr(0, sp1), head.substr(sp1 + 1, sp2 - sp1 - 1)};
  Reply reply{404, "not found", "text/plain"};
  {
    std::lock_guard l(mu_);
    requests_.push_back(req);
    std::string_view path = req.path;
    if (auto q = path.find('?'); q != std::string_view::npos) path = path.substr(0, q);
    // The reply is copied under the lock, so sending to a slow client does not block Route or
    // requests.
    if (auto it = routes_.find(path); it != routes_.end()) reply = it->second;
  }
  std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + Reason(reply.status) + "\r\n";
  out += "Content-Type: " + reply.contentType + "\r\n";
  out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
  out += "Connection: close\r\n\r\n";
  if (req.method != "HEAD") out += reply.body;
  SendAll(fd, out);
}

}  // namespace patrol::test
