// Numbers brought into a 32-bit signed integer without undefined behaviour: a value beyond its range is
// held at the nearest end, a fraction is cut toward zero, and not-a-number gives 0.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace nv {

inline int32_t int32FromInteger(int64_t value) {
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

inline int32_t int32FromNumber(double value) {
  if (std::isnan(value)) return 0;
  // Both ends are exact in a double; a value past them would not convert.
  if (value >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (value <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

}  // namespace nv
