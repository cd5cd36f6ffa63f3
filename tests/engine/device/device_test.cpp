/*
 * Exercises the engine's device layer inside a test process: HTTP requests, application state,
 * links, quitting, pausing, the platform bridge and the data directory. HTTP tests talk to a
 * LocalHttpServer, and a result reaches its callback when frames are stepped, so the fixture
 * starts a request and then pumps frames until the answer lands. The settings under test are
 * reached through static calls, and Engine::Reset is what returns them to their defaults; several
 * tests reset halfway and compare both sides.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/tasks.h"
#include "engine/device/app_bridge.h"
#include "engine/device/application.h"
#include "engine/device/http.h"
#include "tests/support/engine_test.h"
#include "tests/support/local_http_server.h"

namespace {

using namespace eng;
using patrol::test::LocalHttpServer;

class DeviceTest : public patrol::test::EngineTest {
 protected:
  // Steps frames until pred holds or the real-time budget runs out.
  bool PumpUntil(const std::function<bool()>& pred, double realSeconds = 5.0) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
    // The condition is tested before the clock, so one that already holds costs no frame, and the
    // last frame's effect is still looked at before giving up.
    while (!pred()) {
      if (std::chrono::steady_clock::now() > end) return false;
      Frame(0.02f);
      // Leaves real time for the threads doing the work. Each turn advances engine time by 20 ms
      // but sleeps about 2 ms, so the budget has to be counted on the real clock.
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
  // Runs one request and waits for its result (checking it arrives later, on the main thread).
  HttpResult Request(bool head, const std::string& url, double timeout = 2.0) {
    std::optional<HttpResult> got;
    bool onMain = false;
    auto cb = [&](const HttpResult& r) {
      onMain = MainThread::IsMainThread();
      got = r;
    };
    if (head)
      Http::Head(url, timeout, cb);
    else
      Http::Get(url, timeout, cb);
    // No frame has run since the call, so a result already present could only have come from
    // inside it.
    EXPECT_FALSE(got.has_value()) << "callback ran inside the call";
    // The wait outlasts the request's own timeout by 5 s (2.0 gives 7.0), so a request that times
    // out still reports its result here.
    EXPECT_TRUE(PumpUntil([&] { return got.has_value(); }, timeout + 5.0));
    EXPECT_TRUE(onMain);
    // A failed EXPECT does not end the function, so an absent result must still give the caller
    // something to inspect.
    return got.value_or(HttpResult{});
  }
};

TEST_F(DeviceTest, HttpHeadAndGetAgainstLocalServer) {
  LocalHttpServer srv;
  srv.Route("/", 200, "hello");
  srv.Route("/missing-config", 404, "nope");
  srv.Start();

  HttpResult head = Request(true, srv.url("/"));
  EXPECT_TRUE(head.succeeded());
  EXPECT_EQ(head.status, 200);
  // The same route has the body "hello"; a HEAD result carries the status without it.
  EXPECT_TRUE(head.body.empty());

  HttpResult get = Request(false, srv.url("/"));
  EXPECT_TRUE(get.succeeded());
  EXPECT_EQ(get.body, "hello");

  HttpResult notFound = Request(false, srv.url("/missing-config"));
  // An answered request can still fail: a 404 is reported as a Status error, and the code stays
  // readable beside it.
  EXPECT_EQ(notFound.error, HttpError::Status);
  EXPECT_EQ(notFound.status, 404);
  EXPECT_FALSE(notFound.errorText.empty());

  // ASSERT, because the indexing below needs the entries to exist. The 404 request counts too,
  // which makes three.
  ASSERT_EQ(srv.requests().size(), 3u);
  EXPECT_EQ(srv.requests()[0].method, "HEAD");
  EXPECT_EQ(srv.requests()[1].method, "GET");
}

TEST_F(DeviceTest, HttpRefusedAndTimeoutAreDistinctFailures) {
  // Nothing listens on the unused port, so there is no response and the status stays 0, unlike the
  // 404 case where a server did answer.
  HttpResult refused =
      Request(true, "http://127.0.0.1:" + std::to_string(LocalHttpServer::UnusedPort()) + "/");
  EXPECT_EQ(refused.error, HttpError::Refused);
  EXPECT_EQ(refused.status, 0);
  EXPECT_FALSE(refused.errorText.empty());

  LocalHttpServer srv;
  srv.Route("/", 200, "late");
  srv.Start();
  srv.Stall(true);
  auto t0 = std::chrono::steady_clock::now();
  HttpResult timedOut = Request(true, srv.url("/"), 0.3);
  double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_EQ(timedOut.error, HttpError::Timeout);
  EXPECT_LT(took, 3.0);  // the timeout, not the server, ended the request

  // The same server answers once the stall is lifted, so the earlier timeout does not spoil later
  // requests.
  srv.Stall(false);
  EXPECT_TRUE(Request(true, srv.url("/")).succeeded());
}

// Going through Request also checks that a refused URL is reported like other results: later, on
// the main thread, not from inside the call.
TEST_F(DeviceTest, HttpRefusesOtherSchemes) {
  EXPECT_EQ(Request(false, "file:///etc/passwd").error, HttpError::InvalidUrl);
  EXPECT_EQ(Request(false, "not a url").error, HttpError::InvalidUrl);
}

TEST_F(DeviceTest, HttpResultPostedBeforeResetIsDropped) {
  LocalHttpServer srv;
  srv.Route("/", 200, "x");
  srv.Start();
  bool called = false;
  Http::Get(srv.url("/"), 2.0, [&](const HttpResult&) { called = true; });
  // No frame may run between this wait and the reset, or the callback would be delivered normally
  // and the test would prove nothing.
  Tasks::WaitIdle();  // the result is now queued for the old engine
  Engine::Reset();
  Frames(3);
  EXPECT_FALSE(called);

  // Still in flight at the reset: its result is posted afterwards and must be dropped too.
  srv.Stall(true);
  // The short timeout bounds the test: the stalled server gives no answer, so WaitIdle lasts until
  // the request gives up after about 0.2 s.
  Http::Get(srv.url("/"), 0.2, [&](const HttpResult&) { called = true; });
  Engine::Reset();
  Tasks::WaitIdle();
  Frames(3);
  EXPECT_FALSE(called);
}

TEST_F(DeviceTest, ReachabilityVersionAndMemory) {
  EXPECT_EQ(Application::internetReachability(), NetworkReachability::NotReachable);
  Application::SetInternetReachability(NetworkReachability::ReachableViaCarrierDataNetwork);
  EXPECT_EQ(Application::internetReachability(), NetworkReachability::ReachableViaCarrierDataNetwork);

  EXPECT_EQ(Application::version(), Application::kBuildVersion);
  Application::SetVersion("1.5");
  EXPECT_EQ(Application::version(), "1.5");

  // The measured size is kept because it differs between machines; after the reset the override of
  // 2048 must give way to this same number.
  int real = SystemInfo::systemMemorySize();
  EXPECT_GT(real, 64);  // read from /proc/meminfo, in MB
  SystemInfo::SetSystemMemorySize(2048);
  EXPECT_EQ(SystemInfo::systemMemorySize(), 2048);

  Engine::Reset();
  EXPECT_EQ(Application::internetReachability(), NetworkReachability::NotReachable);
  EXPECT_EQ(Application::version(), Application::kBuildVersion);
  EXPECT_EQ(SystemInfo::systemMemorySize(), real);
}

TEST_F(DeviceTest, OpenUrlAcceptsOnlyKnownSchemes) {
  // With the system handler off, OpenURL still returns its verdict and records accepted links, so
  // the test needs no browser.
  Application::SetSystemUrlHandlerEnabled(false);
  // The refused rows cover different reasons: a scheme that is not accepted, a space or newline
  // behind a good scheme, a scheme with nothing after it, and no scheme at all. The upper-case row
  // shows that the scheme's case does not matter.
  struct Case {
    const char* url;
    bool accepted;
  } cases[] = {
      {"https://example.org/privacy", true},
      {"http://example.org", true},
      {"mailto:support@example.org", true},
      {"market://details?id=com.example.game", true},
      {"HTTPS://EXAMPLE.ORG", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"https://example.org/a b", false},
      {"https://example.org/\n--x", false},
      {"https:", false},
      {"example.org", false},
      {"", false},
  };
  // Collected in table order, so the comparison checks that refused links are left out and that
  // accepted ones keep their order and exact spelling.
  std::vector<std::string> expected;
  for (auto& c : cases) {
    EXPECT_EQ(Application::OpenURL(c.url), c.accepted) << c.url;
    if (c.accepted) expected.push_back(c.url);
  }
  EXPECT_EQ(Application::openedUrls(), expected);
  EXPECT_TRUE(Log::Contains("refused to open link"));
}

TEST_F(DeviceTest, QuitIsRecorded) {
  EXPECT_FALSE(Application::quitRequested());
  Application::Quit();
  // Both calls are counted, and the later exit code replaces the earlier one. Quit only records
  // the request, so the test carries on.
  Application::Quit(3);
  EXPECT_TRUE(Application::quitRequested());
  EXPECT_EQ(Application::quitCount(), 2);
  EXPECT_EQ(Application::exitCode(), 3);
  Engine::Reset();
  EXPECT_FALSE(Application::quitRequested());
}

// Keeps every pause value it receives in order, so a repeated or missing notification shows up as
// a different list.
struct PauseProbe : Component {
  ENG_COMPONENT(PauseProbe)
  std::vector<bool> seen;
  void OnApplicationPause(bool p) override { seen.push_back(p); }
};

TEST_F(DeviceTest, PauseReachesEnabledComponentsAndTheEvent) {
  auto& a = GameObject::Create("a").AddComponent<PauseProbe>();
  auto& off = GameObject::Create("off").AddComponent<PauseProbe>();
  // Two separate ways to miss the notification are covered: a disabled component on an active
  // object, and an enabled component on an inactive object.
  off.SetEnabled(false);
  auto& inactiveGo = GameObject::Create("inactive");
  auto& hidden = inactiveGo.AddComponent<PauseProbe>();
  inactiveGo.SetActive(false);
  std::vector<bool> events;
  Application::pauseChanged().Add([&](bool p) { events.push_back(p); });

  Application::SetPaused(true);
  Application::SetPaused(true);  // no change: nothing sent
  Application::SetPaused(false);

  EXPECT_EQ(a.seen, (std::vector<bool>{true, false}));
  EXPECT_TRUE(off.seen.empty());
  EXPECT_TRUE(hidden.seen.empty());
  EXPECT_EQ(events, (std::vector<bool>{true, false}));
  EXPECT_FALSE(Application::isPaused());
}

TEST_F(DeviceTest, AppBridgeReportsNotAvailable) {
  BridgeResult wifi = AppBridge::OpenWifiSettings();
  EXPECT_FALSE(wifi.ok);
  EXPECT_EQ(wifi.error, AppBridge::kNotAvailable);
  BridgeResult call = AppBridge::CallStatic("com.example.Plugin", "showConsentDialog");
  EXPECT_FALSE(call.ok);
  // Calls are recorded even though they fail; a static call is stored as class name, dot, method
  // name.
  EXPECT_EQ(AppBridge::calls(), (std::vector<std::string>{"OpenWifiSettings", "com.example.Plugin.showConsentDialog"}));
  EXPECT_EQ(Log::Count("not available on this platform"), 2);
}

TEST_F(DeviceTest, DataDirectoryIsPrivatePerEngine) {
  std::string first = Application::persistentDataPath();
  EXPECT_TRUE(std::filesystem::is_directory(first));
  // Asking again within one engine gives the same directory; only the reset below leads to a new
  // one.
  EXPECT_EQ(Application::persistentDataPath(), first);
  Engine::Reset();
  std::string second = Application::persistentDataPath();
  EXPECT_NE(second, first);
  Application::SetPersistentDataPath("/tmp/somewhere-set");
  EXPECT_EQ(Application::persistentDataPath(), "/tmp/somewhere-set");
}

}  // namespace
