// Whole-number arithmetic of the model that never overflows: health, damage,
// scores and ammunition come from data files and may hold any 32-bit value.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace zendrik {

inline int32_t Saturate(int64_t Value) {
  if (Value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (Value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(Value);
}

// The nearest whole number, halves to even, kept within the 32-bit range; a
// value that is not a number reads as 0.
inline int32_t RoundHalfEven(double Value) {
  if (std::isnan(Value)) return 0;
  const double Rounded = std::nearbyint(Value);
  if (Rounded >= static_cast<double>(std::numeric_limits<int32_t>::max())) {
    return std::numeric_limits<int32_t>::max();
  }
  if (Rounded <= static_cast<double>(std::numeric_limits<int32_t>::min())) {
    return std::numeric_limits<int32_t>::min();
  }
  return static_cast<int32_t>(Rounded);
}

}  // namespace zendrik
