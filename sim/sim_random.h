#pragma once

#include <cstdint>
#include <random>

namespace vevedo::sim {

// The engine is pinned down exactly by the C++ standard but the distributions are not, so the
// mapping to numbers is done here: the same seed gives the same run with any standard library.
class SimRandom {
 public:
  explicit SimRandom(std::uint64_t seed) : engine_(seed) {}

  // Uniform in [0, 1).
  double Uniform() { return static_cast<double>(engine_() >> 11) * 0x1.0p-53; }

  // Uniform whole number in [low, high].
  int Between(int low, int high) {
    const auto span = static_cast<std::uint64_t>(high - low) + 1;
    return low + static_cast<int>(engine_() % span);
  }

  bool Chance(double fraction) { return fraction > 0.0 && Uniform() < fraction; }

  // Roughly normal with mean 0 and deviation 1, bounded to [-6, 6].
  double Normal() {
    double sum = 0.0;
    for (int i = 0; i < 12; ++i) sum += Uniform();
    return sum - 6.0;
  }

 private:
  std::mt19937_64 engine_;
};

}  // namespace vevedo::sim
