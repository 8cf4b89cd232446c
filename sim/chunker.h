#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "sim/sim_random.h"

namespace vevedo::sim {

// Cuts the instrument's output into random pieces with short pauses between them, the way a
// slow line and a busy receiver hand bytes over, so the program sees frames split anywhere.
class Chunker {
 public:
  static constexpr int kLargestPiece = 24;
  static constexpr double kShortestGap = 0.001;
  static constexpr double kLongestGap = 0.005;

  explicit Chunker(std::uint64_t seed) : dice_(seed) {}

  // Pieces of 1 to kLargestPiece bytes that together are `bytes`, in order.
  std::vector<std::vector<std::uint8_t>> Split(std::span<const std::uint8_t> bytes);

  // The pause before the next piece, in seconds.
  double NextGap();

 private:
  SimRandom dice_;
};

}  // namespace vevedo::sim
