// Date-time text: what is written reads back, in UTC and local form, and nothing else parses.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "engine/core/time.h"

namespace {

using namespace std::chrono;

const eng::SystemTime kAt = time_point_cast<eng::SystemTime::duration>(sys_days{year{2025} / 3 / 1} + hours{10} +
                                                                         minutes{30} + milliseconds{45});

TEST(DateText, WritesAndReadsBackBothForms) {
  EXPECT_EQ(eng::FormatDateTime(kAt), "2025-03-01T10:30:00.045Z");
  EXPECT_EQ(eng::FormatDateTime(kAt, false), "2025-03-01T10:30:00.045");
  EXPECT_EQ(eng::ParseDateTime(eng::FormatDateTime(kAt)), kAt);
  EXPECT_EQ(eng::ParseDateTime(eng::FormatDateTime(kAt, false), false), kAt);
  EXPECT_EQ(eng::ParseDateTime("2025-03-01T10:30:00Z"), kAt - milliseconds{45});
  EXPECT_EQ(eng::ParseDateTime("2025-03-01T10:30:00.0451Z"), kAt);  // digits past milliseconds dropped
  // The ends of what the system clock holds still read back.
  for (const char* edge : {"2262-04-11T00:00:00.000Z", "1677-09-22T00:00:00.000Z"}) {
    const auto t = eng::ParseDateTime(edge);
    ASSERT_TRUE(t.has_value()) << edge;
    EXPECT_EQ(eng::FormatDateTime(*t), edge);
  }
}

TEST(DateText, RefusesEverythingElse) {
  for (const char* bad : {"", "yesterday", "3/1/2025 10:30:00 AM", "2025-02-30T10:30:00Z", "2025-03-01T24:00:00Z",
                          "2025-03-01T10:30:00.Z", "2025-03-01T10:30:00Z trailing", "2025-03-01T10:30:00",
                          // years the system clock would overflow on
                          "9999-12-31T23:59:59.999Z", "2263-01-01T00:00:00Z", "-999-01-01T00:00:00Z",
                          "1677-01-01T00:00:00Z"})
    EXPECT_FALSE(eng::ParseDateTime(bad).has_value()) << bad;
  // Each form reads only itself.
  EXPECT_FALSE(eng::ParseDateTime("2025-03-01T10:30:00.045Z", false).has_value());
  EXPECT_FALSE(eng::ParseDateTime("2025-03-01T10:30:00.045", true).has_value());
}

}  // namespace
