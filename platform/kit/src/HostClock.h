// The time the kit goes by: the host's clock (virtual in tests), else the system clock.
#pragma once

namespace hdi {
namespace core {
namespace internal {

// Seconds since 1970-01-01 UTC.
double currentSeconds();

}  // namespace internal
}  // namespace core
}  // namespace hdi
