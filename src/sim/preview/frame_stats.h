#pragma once
// Timings of the preview's frames, summarised for --stats: mean, 95th percentile and worst.
#include <string>
#include <vector>

namespace sim {

class TimingSeries {
 public:
  void Add(double seconds) { samples_.push_back(seconds); }
  size_t Count() const { return samples_.size(); }
  double Mean() const;
  double Percentile(double p) const;
  double Max() const;
  // "mean 12.3 ms, p95 15.0 ms, max 20.1 ms"
  std::string Summary() const;
  // The mean of the last n samples, in seconds.
  double RecentMean(size_t n) const;

 private:
  std::vector<double> samples_;
};

}  // namespace sim
