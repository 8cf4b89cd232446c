/*
 * Cuts a byte span into consecutive pieces of random length, the last cut to what remains. It
 * draws pauses between kShortestGap and kLongestGap from the same seeded SimRandom.
 */
#include "sim/chunker.h"

#include <algorithm>

namespace vevedo::sim {

std::vector<std::vector<std::uint8_t>> Chunker::Split(std::span<const std::uint8_t> bytes) {
  std::vector<std::vector<std::uint8_t>> pieces;
  while (!bytes.empty()) {
    const auto size =
        std::min(static_cast<std::size_t>(dice_.Between(1, kLargestPiece)), bytes.size());
    pieces.emplace_back(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
    bytes = bytes.subspan(size);
  }
  return pieces;
}

double Chunker::NextGap() { return kShortestGap + (kLongestGap - kShortestGap) * dice_.Uniform(); }

}  // namespace vevedo::sim
