// Calendar dates of the kit: text form, comparison, whole-day arithmetic and today's date.
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "FakeSystemSuite.h"
#include "hdicore/Date.h"

using hdi::core::Date;
using hdi::core::Duration;

namespace {

// Each valid text must come back unchanged from format, including leap days in a year divisible by
// four and in one divisible by four hundred, and the lowest and highest four-digit years; "d" and
// "m" are zero-padded to two digits.
TEST(Date, ReadsAndWritesYmd) {
  const char* valid[] = {"2026-12-12", "2024-02-29", "2000-02-29", "1970-01-01", "0001-01-01", "9999-12-31"};
  for (const char* text : valid) EXPECT_EQ(Date(text).format("Y-m-d"), text);
  EXPECT_EQ(Date(2026, 1, 5).format("d.m.Y, Y"), "05.01.2026, 2026");
}

// Anything but exactly four, two and two digits joined by hyphens and naming a real day turns into
// the epoch day: short fields, spaces, other separators, trailing text, a day past its month's
// end, or a leap day in a year that has none.
TEST(Date, TextThatIsNotADateGivesTheEpoch) {
  const char* invalid[] = {"",           "2023-02-29", "1900-02-29", "2026-13-01", "2026-00-10", "2026-04-31",
                           "2026-01-00", "2026-1-5",   "26-01-05",   " 2026-12-12", "2026-12-12 ", "2026/12/12",
                           "20a6-12-12", "-026-12-12", "2026-12-1x", "2026-02-30", "2026-12-12junk",
                           "2026-12-12T00:00"};
  for (const char* text : invalid) EXPECT_EQ(Date(text), Date(1970, 1, 1)) << text;
  // Out-of-range numbers given directly give the same value as a default-constructed Date.
  EXPECT_EQ(Date(2026, 2, 30), Date());
}

TEST(Date, ComparesByDay) {
  const Date due("2026-12-12");
  EXPECT_TRUE(Date("2026-12-12") >= due);
  EXPECT_TRUE(Date("2026-12-13") >= due);
  EXPECT_FALSE(Date("2026-12-11") >= due);
  EXPECT_TRUE(Date("2025-12-31") < due);
  // Unreadable text reads as the epoch, so it sorts before any later day.
  EXPECT_TRUE(Date("not a date") < due);
  EXPECT_NE(Date("2026-12-11"), due);
}

TEST(Date, AddsWholeDaysAcrossMonthsYearsAndLeapDays) {
  EXPECT_EQ((Date("2026-12-12") + Duration(30)).format("Y-m-d"), "2027-01-11");
  EXPECT_EQ((Date("2024-02-28") + Duration(1)).format("Y-m-d"), "2024-02-29");
  EXPECT_EQ((Date("2023-02-28") + Duration(1)).format("Y-m-d"), "2023-03-01");
  EXPECT_EQ((Date("2026-03-01") + Duration(-1)).format("Y-m-d"), "2026-02-28");
  // Going back one day from the epoch must reach the year before it, so days before the epoch are
  // representable.
  EXPECT_EQ((Date("1970-01-01") + Duration(-1)).format("Y-m-d"), "1969-12-31");
  EXPECT_EQ((Date("2000-01-01") + Duration(366)).format("Y-m-d"), "2001-01-01");
  EXPECT_EQ((Date("2026-12-12") + Duration(0)), Date("2026-12-12"));
}

// The host clock is seconds since the epoch; a fraction short of a full day stays on the same day,
// and -0.5 lands on the day before the epoch, so the conversion rounds down rather than toward
// zero.
TEST(Date, CurrentIsTheUtcDayOfTheHostClock) {
  typecove_test::FakeSystemSuite host;
  const double dec12 = 1797033600.0;  // 2026-12-12T00:00:00Z
  host.setClock(dec12);
  EXPECT_EQ(Date::current().format("Y-m-d"), "2026-12-12");
  host.setClock(dec12 + 86399.9);
  EXPECT_EQ(Date::current().format("Y-m-d"), "2026-12-12");
  host.setClock(dec12 + 86400.0);
  EXPECT_EQ(Date::current().format("Y-m-d"), "2026-12-13");
  host.setClock(-0.5);
  EXPECT_EQ(Date::current().format("Y-m-d"), "1969-12-31");
}

TEST(Date, CurrentWithoutAHostUsesTheSystemClock) {
  // With every suite released and no basic suite, Date::current falls back to the system clock.
  hdi::core::internal::releaseAllSuites();
  hdi::core::internal::setBasicSuite(nullptr);
  const time_t now = std::time(nullptr);
  struct tm utc = {};
  gmtime_r(&now, &utc);
  const Date today = Date::current();
  // Allow for midnight passing between the two readings.
  EXPECT_TRUE(today == Date(utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday) ||
              today == Date(utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday) + Duration(1));
}

}  // namespace
