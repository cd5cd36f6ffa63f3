#pragma once
// A tiny HTTP/1.1 server on 127.0.0.1 for tests, served by one thread.
//   patrol::test::LocalHttpServer srv;
//   srv.Route("/config.json", 200, body);
//   srv.Start();
//   srv.url("/config.json")  -> "http://127.0.0.1:<port>/config.json"
// Unknown paths answer 404. HEAD answers the route's status and headers without a body.
// While stalled, requests are read but never answered (to provoke client timeouts); the
// held connections are closed when the stall is lifted or the server stops.
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace patrol::test {

class LocalHttpServer {
 public:
  struct Request {
    std::string method;
    std::string path;
  };

  LocalHttpServer() = default;
  ~LocalHttpServer();
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  // May be called before or after Start.
  void Route(std::string path, int status, std::string body,
             std::string contentType = "application/json");
  void Stall(bool on);

  // Binds an ephemeral port and starts serving. Aborts the test process if it cannot bind.
  void Start();
  void Stop();
  int port() const { return port_; }
  std::string url(std::string_view path) const;

  // Requests received so far (all paths, or one path).
  std::vector<Request> requests() const;
  int requestCount(std::string_view path) const;

  // A loopback port with nothing listening (for refused-connection tests).
  static int UnusedPort();

 private:
  struct Reply {
    int status;
    std::string body;
    std::string contentType;
  };
  void Loop();
  void Serve(int fd);
  int listenFd_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> stall_{false};
  mutable std::mutex mu_;
  std::map<std::string, Reply, std::less<>> routes_;
  std::vector<Request> requests_;
};

}  // namespace patrol::test
