/*
 * Works out each statistic afresh from the stored seconds, with 0 for an empty series; only the
 * text summary converts to milliseconds.
 */
#include "sim/preview/frame_stats.h"

#include <fmt/format.h>

#include <algorithm>
#include <numeric>

namespace sim {

double TimingSeries::Mean() const {
  return samples_.empty() ? 0 : std::accumulate(samples_.begin(), samples_.end(), 0.0) / samples_.size();
}

double TimingSeries::Percentile(double p) const {
  if (samples_.empty()) return 0;
  std::vector<double> sorted = samples_;
  std::sort(sorted.begin(), sorted.end());
  // Rounds to the nearest index in the sorted copy: with 20 samples and p = 95, 0.95 * 19 + 0.5 =
  // 18.55 picks index 18, the second largest.
  const size_t i = std::min(sorted.size() - 1, static_cast<size_t>(p / 100.0 * (sorted.size() - 1) + 0.5));
  return sorted[i];
}

double TimingSeries::Max() const { return samples_.empty() ? 0 : *std::max_element(samples_.begin(), samples_.end()); }

std::string TimingSeries::Summary() const {
  return fmt::format("mean {:6.2f} ms, p95 {:6.2f} ms, max {:6.2f} ms", Mean() * 1e3, Percentile(95) * 1e3, Max() * 1e3);
}

double TimingSeries::RecentMean(size_t n) const {
  if (samples_.empty()) return 0;
  const size_t from = samples_.size() > n ? samples_.size() - n : 0;
  return std::accumulate(samples_.begin() + static_cast<long>(from), samples_.end(), 0.0) / (samples_.size() - from);
}

}  // namespace sim
