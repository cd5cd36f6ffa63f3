#include "engine/core/settings_store.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/log.h"
#include "engine/core/math.h"

namespace eng {
namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteBytes(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}

// Builds a database with the given SQL, outside the store.
void MakeDatabase(const fs::path& p, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

std::string IntegrityCheck(const fs::path& p) {
  // An open store holds its file alone: the check goes through the store's own connection.
  if (!SettingsStore::Path().empty() && fs::path(SettingsStore::Path()) == p) return SettingsStore::IntegrityCheck();
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(p.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return "cannot open";
  }
  std::string result;
  sqlite3_exec(
      db, "PRAGMA integrity_check",
      [](void* out, int, char** vals, char**) {
        *static_cast<std::string*>(out) += vals[0] ? vals[0] : "";
        return 0;
      },
      &result, nullptr);
  sqlite3_close(db);
  return result;
}

std::vector<fs::path> MovedAside(const fs::path& dir) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().find(".corrupt-") != std::string::npos) out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

class SettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "settings_store_test_XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    SettingsStore::Close();
    Log::ClearCapture();
  }
  void TearDown() override {
    SettingsStore::Close();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path dir_;
};

TEST_F(SettingsStoreTest, EachKeyAnswersOnlyItsOwnType) {
  SettingsStore::Open((dir_ / "s.db").string());
  SettingsStore::SetInt("i", -42);
  SettingsStore::SetFloat("f", 0.1f);
  SettingsStore::SetString("s", "héllo");
  struct Case {
    const char* key;
    int i;
    float f;
    std::string s;
  };
  // Reading a key through another type answers the default.
  for (const auto& c : std::vector<Case>{{"i", -42, 9.5f, "def"}, {"f", 7, 0.1f, "def"}, {"s", 7, 9.5f, "héllo"},
                                          {"absent", 7, 9.5f, "def"}}) {
    EXPECT_EQ(SettingsStore::GetInt(c.key, 7), c.i) << c.key;
    EXPECT_EQ(SettingsStore::GetFloat(c.key, 9.5f), c.f) << c.key;
    EXPECT_EQ(SettingsStore::GetString(c.key, "def"), c.s) << c.key;
  }
  // Writing another type replaces the value and its type.
  SettingsStore::SetFloat("i", 2.5f);
  EXPECT_EQ(SettingsStore::GetInt("i", 7), 7);
  EXPECT_EQ(SettingsStore::GetFloat("i"), 2.5f);
}

TEST_F(SettingsStoreTest, ValuesRoundTripExactly) {
  SettingsStore::Open((dir_ / "s.db").string());
  for (int v : {0, 1, -1, INT_MAX, INT_MIN}) {
    SettingsStore::SetInt("k", v);
    EXPECT_EQ(SettingsStore::GetInt("k"), v);
  }
  for (float v : {0.1f, -0.0f, 3.4028235e38f, Epsilon, INFINITY, -INFINITY}) {
    SettingsStore::SetFloat("k", v);
    const float got = SettingsStore::GetFloat("k");
    EXPECT_EQ(got, v);
    EXPECT_EQ(std::signbit(got), std::signbit(v));
  }
  SettingsStore::SetFloat("k", NAN);
  EXPECT_TRUE(std::isnan(SettingsStore::GetFloat("k", 1.0f)));
  const std::string withNul("a\0b", 3);
  for (const std::string& v : {std::string("plain"), withNul, std::string(100000, 'x'), std::string("{\"json\": [1, 2]}")}) {
    SettingsStore::SetString("k", v);
    EXPECT_EQ(SettingsStore::GetString("k"), v);
  }
}

TEST_F(SettingsStoreTest, AbsentIsNotEmptyAndDeletesWork) {
  SettingsStore::Open((dir_ / "s.db").string());
  EXPECT_FALSE(SettingsStore::HasKey("name"));
  EXPECT_EQ(SettingsStore::GetString("name", "def"), "def");
  SettingsStore::SetString("name", "");
  EXPECT_TRUE(SettingsStore::HasKey("name"));
  EXPECT_EQ(SettingsStore::GetString("name", "def"), "");
  SettingsStore::SetString(std::string_view(), std::string_view());  // empty key, empty value
  EXPECT_TRUE(SettingsStore::HasKey(""));

  SettingsStore::SetInt("a", 1);
  SettingsStore::SetInt("b", 2);
  SettingsStore::DeleteKey("a");
  SettingsStore::DeleteKey("never-there");
  EXPECT_FALSE(SettingsStore::HasKey("a"));
  EXPECT_EQ(SettingsStore::GetInt("a", -1), -1);
  EXPECT_EQ(SettingsStore::GetInt("b"), 2);
  SettingsStore::DeleteAll();
  for (const char* k : {"name", "", "b"}) EXPECT_FALSE(SettingsStore::HasKey(k)) << k;
  SettingsStore::SetInt("b", 3);  // usable after clearing
  EXPECT_EQ(SettingsStore::GetInt("b"), 3);
}

TEST_F(SettingsStoreTest, ReopenFindsEverythingAndCreatesParents) {
  const fs::path path = dir_ / "nested" / "deeper" / "s.db";
  SettingsStore::Open(path.string());
  EXPECT_EQ(SettingsStore::Path(), path.string());
  SettingsStore::SetInt("i", 5);
  SettingsStore::SetFloat("f", 1.25f);
  SettingsStore::SetString("s", "");
  SettingsStore::SetInt("gone", 1);
  SettingsStore::DeleteKey("gone");
  SettingsStore::Close();

  SettingsStore::Open(path.string());
  EXPECT_EQ(SettingsStore::GetInt("i"), 5);
  EXPECT_EQ(SettingsStore::GetFloat("f"), 1.25f);
  EXPECT_TRUE(SettingsStore::HasKey("s"));
  EXPECT_FALSE(SettingsStore::HasKey("gone"));
  EXPECT_EQ(IntegrityCheck(path), "ok");
  EXPECT_TRUE(Log::Captured().empty());
}

TEST_F(SettingsStoreTest, InMemoryUntilOpenedAndEngineResetSparesFiles) {
  EXPECT_EQ(SettingsStore::Path(), "");
  SettingsStore::SetInt("a", 1);
  EXPECT_EQ(SettingsStore::GetInt("a"), 1);
  ResetProcessStatics();  // an in-memory store starts over
  EXPECT_FALSE(SettingsStore::HasKey("a"));

  const fs::path path = dir_ / "s.db";
  SettingsStore::Open(path.string());
  SettingsStore::SetInt("a", 2);
  ResetProcessStatics();  // a file store stays open and intact
  EXPECT_EQ(SettingsStore::Path(), path.string());
  EXPECT_EQ(SettingsStore::GetInt("a"), 2);
  EXPECT_TRUE(fs::exists(path));

  SettingsStore::Open("");  // back to memory; the file keeps its data
  EXPECT_FALSE(SettingsStore::HasKey("a"));
  SettingsStore::Open(path.string());
  EXPECT_EQ(SettingsStore::GetInt("a"), 2);
}

struct UnusableCase {
  const char* name;
  std::function<void(const fs::path&)> make;
};

TEST_F(SettingsStoreTest, UnusableFileIsMovedAsideAndAFreshStoreStarts) {
  const std::vector<UnusableCase> cases = {
      {"text file", [](const fs::path& p) { WriteBytes(p, "volume=0.5\nplayer=Bob\n"); }},
      {"binary junk", [](const fs::path& p) { WriteBytes(p, std::string(5000, '\xA5')); }},
      {"another program's table",
       [](const fs::path& p) { MakeDatabase(p, "CREATE TABLE settings(name TEXT, v INTEGER); INSERT INTO settings VALUES('x', 1);"); }},
      {"unknown schema version",
       [](const fs::path& p) {
         MakeDatabase(p, "CREATE TABLE settings(key TEXT PRIMARY KEY, type INTEGER, value); PRAGMA user_version = 9;");
       }},
      {"damaged store",
       [](const fs::path& p) {
         SettingsStore::Open(p.string());
         for (int i = 0; i < 2000; ++i) SettingsStore::SetString("key" + std::to_string(i), std::string(200, 'v'));
         SettingsStore::Close();
         ASSERT_FALSE(fs::exists(p.string() + "-wal"));
         // Overwrite the middle pages with junk, as a bad sector or a stray writer would.
         std::string bytes = ReadBytes(p);
         ASSERT_GT(bytes.size(), 100000u);
         std::fill(bytes.begin() + 8192, bytes.begin() + 8192 + 40000, '\x5A');
         WriteBytes(p, bytes);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path sub = dir_ / c.name;
    fs::create_directories(sub);
    const fs::path path = sub / "settings.db";
    c.make(path);
    const std::string original = ReadBytes(path);
    Log::ClearCapture();

    SettingsStore::Open(path.string());
    const auto moved = MovedAside(sub);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0].filename().string().rfind("settings.db.corrupt-", 0), 0u) << moved[0];
    EXPECT_EQ(ReadBytes(moved[0]), original);  // kept byte for byte
    ASSERT_EQ(Log::Captured().size(), 1u);
    EXPECT_EQ(Log::Captured()[0].level, LogLevel::Error);
    EXPECT_NE(Log::Captured()[0].text.find(path.string()), std::string::npos) << Log::Captured()[0].text;
    EXPECT_NE(Log::Captured()[0].text.find(moved[0].string()), std::string::npos) << Log::Captured()[0].text;

    // The fresh store works and persists, and opening it again moves nothing.
    EXPECT_EQ(SettingsStore::Path(), path.string());
    EXPECT_FALSE(SettingsStore::HasKey("x"));
    SettingsStore::SetInt("x", 3);
    SettingsStore::Close();
    SettingsStore::Open(path.string());
    EXPECT_EQ(SettingsStore::GetInt("x"), 3);
    EXPECT_EQ(MovedAside(sub).size(), 1u);
    EXPECT_EQ(Log::Captured().size(), 1u);
    SettingsStore::Close();
  }
}

TEST_F(SettingsStoreTest, MovedAsideFilesNeverReplaceEachOther) {
  const fs::path path = dir_ / "s.db";
  for (const char* junk : {"first junk", "second junk", "third junk"}) {
    SettingsStore::Close();
    WriteBytes(path, junk);
    SettingsStore::Open(path.string());
  }
  std::vector<std::string> kept;
  for (const auto& p : MovedAside(dir_)) kept.push_back(ReadBytes(p));
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, (std::vector<std::string>{"first junk", "second junk", "third junk"}));
}

TEST_F(SettingsStoreTest, EmptyFileIsAFreshStoreNotDamage) {
  const fs::path path = dir_ / "s.db";
  WriteBytes(path, "");
  SettingsStore::Open(path.string());
  SettingsStore::SetInt("a", 1);
  EXPECT_EQ(SettingsStore::GetInt("a"), 1);
  EXPECT_TRUE(MovedAside(dir_).empty());
  EXPECT_TRUE(Log::Captured().empty());
}

// Rounds of the kill test: PATROL_SIGKILL_ROUNDS, else a short run (scripts/crash-rounds
// runs the long one).
int KillRounds() {
  const char* v = std::getenv("PATROL_SIGKILL_ROUNDS");
  const int n = v ? std::atoi(v) : 0;
  return n > 0 ? n : 20;
}

// A child writes and acknowledges each completed write through a pipe; it is killed at a
// random moment. Every acknowledged write must be in the file, and the file must be sound.
TEST_F(SettingsStoreTest, AcknowledgedWritesSurviveSigkill) {
  const fs::path path = dir_ / "crash" / "s.db";
  const int rounds = KillRounds();
  // Every earlier round is read back after each kill in a short run; a long run reads them
  // back every so often and at the end, the round just killed always.
  const int sweepEvery = std::max(1, rounds / 20);
  std::mt19937 rng(20240611);
  // Kills land after a random number of acknowledged writes rather than a random time, so a
  // loaded machine that starves the child still kills it mid-run, not before its first write.
  std::uniform_int_distribution<int> killAfter(1, 300);
  std::vector<int> lastAcked;  // per round, -1 for none
  long long acknowledged = 0, lost = 0, unreadable = 0;
  auto lostIn = [&](int r) {
    long long n = 0;
    for (int i = 0; i <= lastAcked[r]; ++i) {
      const std::string key = "r" + std::to_string(r) + "-" + std::to_string(i);
      if (SettingsStore::GetInt(key, -1) != i ||
          SettingsStore::GetString(key + "s", "?").size() != static_cast<size_t>(i % 700))
        ++n;
    }
    return n;
  };
  for (int round = 0; round < rounds; ++round) {
    SettingsStore::Close();  // no connection may cross the fork
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      SettingsStore::Open(path.string());
      if (SettingsStore::Path() != path.string()) _exit(2);
      for (int i = 0;; ++i) {
        const std::string key = "r" + std::to_string(round) + "-" + std::to_string(i);
        SettingsStore::SetInt(key, i);
        // Varying text sizes grow the journal so checkpoints happen during the run too.
        SettingsStore::SetString(key + "s", std::string(static_cast<size_t>(i % 700), 'a' + i % 26));
        if (write(fds[1], &i, sizeof i) != sizeof i) _exit(3);
      }
    }
    close(fds[1]);
    int last = -1;
    std::string pending;
    auto readSome = [&](int timeoutMs) {
      pollfd pfd{fds[0], POLLIN, 0};
      if (poll(&pfd, 1, timeoutMs) <= 0) return true;
      char buf[4096];
      const ssize_t n = read(fds[0], buf, sizeof buf);
      if (n <= 0) return false;  // the child is gone
      pending.append(buf, static_cast<size_t>(n));
      while (pending.size() >= sizeof(int)) {
        std::memcpy(&last, pending.data(), sizeof(int));
        pending.erase(0, sizeof(int));
      }
      return true;
    };
    const int target = killAfter(rng);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (last < target && std::chrono::steady_clock::now() < deadline && readSome(1)) {
    }
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child ended on its own, status " << status;
    while (readSome(1000)) {  // acknowledgements still in the pipe count too
    }
    close(fds[0]);
    lastAcked.push_back(last);
    acknowledged += last + 1;

    bool readable = IntegrityCheck(path) == "ok";
    if (readable) {
      SettingsStore::Open(path.string());
      readable = MovedAside(path.parent_path()).empty();
    }
    if (!readable) {
      ++unreadable;
      ADD_FAILURE() << "round " << round << ": the store is unreadable";
      break;
    }
    // Later crashes must not lose earlier writes either.
    const bool sweep = round % sweepEvery == 0 || round == rounds - 1;
    for (int r = sweep ? 0 : round; r <= round; ++r) lost += lostIn(r);
    if (lost) {
      ADD_FAILURE() << "round " << round << ": " << lost << " acknowledged writes lost";
      break;
    }
  }
  SettingsStore::Close();
  std::printf("SIGKILL rounds: %zu, acknowledged writes: %lld, lost: %lld, unreadable stores: %lld\n",
              lastAcked.size(), acknowledged, lost, unreadable);
  EXPECT_EQ(lost, 0);
  EXPECT_EQ(unreadable, 0);
  EXPECT_TRUE(Log::Captured().empty());
  // The kills landed while writes were going on, not before the first one.
  EXPECT_GT(*std::max_element(lastAcked.begin(), lastAcked.end()), 50);
}

}  // namespace
}  // namespace eng
