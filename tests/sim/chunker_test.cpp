/*
 * Checks Chunker, which, from a seed, cuts a byte buffer into pieces of random length and draws
 * random pause lengths. The tests check that the pieces rejoin to the input, that each piece is 1
 * to kLargestPiece bytes, that the sizes vary, and that a seed always cuts the same way.
 */
#include "sim/chunker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

namespace vevedo::sim {
namespace {

// The bytes count up from 0 and wrap after 255, so any reordering or loss shows when the pieces
// are joined.
std::vector<std::uint8_t> Counting(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  std::iota(bytes.begin(), bytes.end(), std::uint8_t{0});
  return bytes;
}

TEST(Chunker, PiecesJoinToTheInputAndStayWithinTheReadLength) {
  Chunker chunker(7);
  const std::vector<std::uint8_t> input = Counting(2000);
  const auto pieces = chunker.Split(input);
  std::vector<std::uint8_t> joined;
  std::size_t smallest = input.size();
  std::size_t largest = 0;
  for (const auto& piece : pieces) {
    ASSERT_GE(piece.size(), 1u);
    ASSERT_LE(piece.size(), static_cast<std::size_t>(Chunker::kLargestPiece));
    smallest = std::min(smallest, piece.size());
    largest = std::max(largest, piece.size());
    joined.insert(joined.end(), piece.begin(), piece.end());
  }
  EXPECT_EQ(joined, input);
  // Random sizes, not one fixed cut.
  EXPECT_LE(smallest, 3u);
  EXPECT_GE(largest, 20u);
}

TEST(Chunker, NothingGivesNoPieces) {
  Chunker chunker(1);
  // Empty input gives an empty list, not one empty piece.
  EXPECT_TRUE(chunker.Split({}).empty());
}

TEST(Chunker, GapsAreShortPauses) {
  Chunker chunker(3);
  for (int i = 0; i < 200; ++i) {
    // Each of 200 draws must lie within the closed range kShortestGap to kLongestGap.
    const double gap = chunker.NextGap();
    EXPECT_GE(gap, Chunker::kShortestGap);
    EXPECT_LE(gap, Chunker::kLongestGap);
  }
}

TEST(Chunker, SameSeedCutsTheSameWay) {
  Chunker first(11);
  Chunker second(11);
  Chunker other(12);
  const std::vector<std::uint8_t> input = Counting(300);
  const auto pieces = first.Split(input);
  EXPECT_EQ(pieces, second.Split(input));
  // Seed 12 must cut the same 300 bytes differently from seed 11.
  EXPECT_NE(pieces, other.Split(input));
}

}  // namespace
}  // namespace vevedo::sim
