/*
 * Holds a calendar date as a count of days from 1970-01-01 in the proleptic Gregorian calendar,
 * converting between that count and year, month and day with the era arithmetic below. Both
 * constructors check the fields first and leave daysSinceEpoch_ at its default when they are
 * invalid. The accessors and format recompute the civil fields from the count on every call, and
 * operator+ only shifts the count.
 */
#include "hdicore/Date.h"

#include <cmath>
#include <cstdio>

#include "HostClock.h"

namespace hdi {
namespace core {

namespace {

struct CivilDate {
  int64_t year;
  int month;
  int day;
};

// Day counts of the proleptic Gregorian calendar in 400-year eras (H. Hinnant's civil algorithms).
int64_t daysFromCivil(int64_t year, int month, int day) {
  // January and February count as months 13 and 14 of the year before, so a leap day falls at the
  // very end of the shifted year.
  year -= month <= 2 ? 1 : 0;
  // Floors toward minus infinity for negative years: year -1 gives era -1, not 0.
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yearOfEra = year - era * 400;
  // Months run from March as 0, e.g. March 1 gives (0 + 2) / 5 + 0 = 0 and February 1 gives (153 *
  // 11 + 2) / 5 = 337.
  const int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // Tracing 1970-01-01: year 1969, era 4, yearOfEra 369, dayOfYear 306, dayOfEra 135080, and 4 *
  // 146097 + 135080 - 719468 = 0.
  return era * 146097 + dayOfEra - 719468;
}

CivilDate civilFromDays(int64_t days) {
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t dayOfEra = days - era * 146097;
  // Takes out the era's leap days before dividing, so yearOfEra stays within 0..399.
  const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
  const int day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
  const int month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
  // Adds back the year taken off for January and February.
  return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

bool isLeapYear(int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

bool isValidDay(int64_t year, int month, int day) {
  static const int kMonthLengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Months outside 1..12 and days below 1 are rejected before indexing the table.
  if (month < 1 || month > 12 || day < 1) return false;
  const int length = kMonthLengths[month - 1] + (month == 2 && isLeapYear(year) ? 1 : 0);
  return day <= length;
}

// The value of count digits at text[start], or -1 when one of them is not a digit.
int digitsAt(const std::string& text, size_t start, size_t count) {
  // Does no bounds check, so callers must keep start + count within the text.
  int value = 0;
  for (size_t i = start; i < start + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

}  // namespace

Date::Date(int year, int month, int day) {
  if (isValidDay(year, month, day)) daysSinceEpoch_ = daysFromCivil(year, month, day);
}

Date::Date(const std::string& ymd) {
  // Accepts only the exact form YYYY-MM-DD, so a one-digit month or day is rejected.
  if (ymd.size() != 10 || ymd[4] != '-' || ymd[7] != '-') return;
  const int year = digitsAt(ymd, 0, 4);
  const int month = digitsAt(ymd, 5, 2);
  const int day = digitsAt(ymd, 8, 2);
  // A field such as "00" passes this check but fails isValidDay in the delegated constructor.
  if (year < 0 || month < 0 || day < 0) return;
  *this = Date(year, month, day);
}

Date Date::current() {
  const double seconds = internal::currentSeconds();
  Date today;
  // Floor maps times before 1970 to the day before, e.g. -1 second gives day -1. A non-finite time
  // keeps the default.
  if (std::isfinite(seconds)) today.daysSinceEpoch_ = static_cast<int64_t>(std::floor(seconds / 86400.0));
  return today;
}

int Date::year() const { return static_cast<int>(civilFromDays(daysSinceEpoch_).year); }

int Date::month() const { return civilFromDays(daysSinceEpoch_).month; }

int Date::day() const { return civilFromDays(daysSinceEpoch_).day; }

std::string Date::format(const std::string& fmt) const {
  const CivilDate civil = civilFromDays(daysSinceEpoch_);
  std::string text;
  char buffer[32];
  for (char c : fmt) {
    if (c == 'Y') {
      // Only Y, m and d are replaced. The year is padded to four digits and keeps its sign when
      // negative.
      std::snprintf(buffer, sizeof buffer, "%04lld", static_cast<long long>(civil.year));
    } else if (c == 'm' || c == 'd') {
      std::snprintf(buffer, sizeof buffer, "%02d", c == 'm' ? civil.month : civil.day);
    } else {
      text += c;
      continue;
    }
    text += buffer;
  }
  return text;
}

Date Date::operator+(const Duration& span) const {
  Date moved(*this);
  // Adds the span's whole days without any range check.
  moved.daysSinceEpoch_ += span.days();
  return moved;
}

}  // namespace core
}  // namespace hdi
