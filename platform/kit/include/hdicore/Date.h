// A calendar date (proleptic Gregorian, UTC), without a time of day.
#pragma once

#include <cstdint>
#include <string>

#include "hdicore/Duration.h"

namespace hdi {
namespace core {

class Date {
 public:
  // 1970-01-01.
  Date() = default;
  // A day that does not exist gives 1970-01-01.
  Date(int year, int month, int day);
  // From "Y-m-d": four-digit year, two-digit month and day; any other text gives 1970-01-01.
  explicit Date(const std::string& ymd);

  // Today on the host's clock (the system clock when no host is reachable), as a UTC date.
  static Date current();

  int year() const;
  int month() const;
  int day() const;

  // "Y" the year with at least four digits, "m" the month and "d" the day with two; every other
  // character is copied.
  std::string format(const std::string& fmt) const;

  Date operator+(const Duration& span) const;

  friend bool operator==(const Date& a, const Date& b) { return a.daysSinceEpoch_ == b.daysSinceEpoch_; }
  friend bool operator!=(const Date& a, const Date& b) { return a.daysSinceEpoch_ != b.daysSinceEpoch_; }
  friend bool operator<(const Date& a, const Date& b) { return a.daysSinceEpoch_ < b.daysSinceEpoch_; }
  friend bool operator<=(const Date& a, const Date& b) { return a.daysSinceEpoch_ <= b.daysSinceEpoch_; }
  friend bool operator>(const Date& a, const Date& b) { return a.daysSinceEpoch_ > b.daysSinceEpoch_; }
  friend bool operator>=(const Date& a, const Date& b) { return a.daysSinceEpoch_ >= b.daysSinceEpoch_; }

 private:
  int64_t daysSinceEpoch_ = 0;
};

}  // namespace core
}  // namespace hdi
