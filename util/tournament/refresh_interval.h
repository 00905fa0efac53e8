#pragma once
// The refresh intervals of the tournament windows come from a settings file
// every workstation shares: only a value a refresh can use is taken.

namespace juv::kicker {

inline constexpr double kShortestRefresh = 1;    // seconds
inline constexpr double kLongestRefresh = 3600;  // an hour

// `read` when it lies between kShortestRefresh and kLongestRefresh, else
// `fallback`: 0 or less would refresh without a pause, a huge value (or no
// number) would never refresh.
inline double RefreshInterval(double read, double fallback) {
  return read >= kShortestRefresh && read <= kLongestRefresh ? read : fallback;
}

}  // namespace juv::kicker
