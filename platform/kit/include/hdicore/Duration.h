// A span of whole days, for date arithmetic.
#pragma once

#include <cstdint>

namespace hdi {
namespace core {

class Duration {
 public:
  explicit Duration(int64_t days = 0) : days_(days) {}

  int64_t days() const { return days_; }

 private:
  int64_t days_;
};

}  // namespace core
}  // namespace hdi
