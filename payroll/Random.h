// The demo generator's pseudo-random numbers: xoshiro256** seeded through splitmix64.
// Everything is integer arithmetic or plain IEEE operations (+, -, *, /), so a seed gives the
// same sequence with every compiler and standard library; no <random> distribution and no
// libm function is used. Each generated entity (an employee, a month's payslip) draws from a
// stream of its own, derived from the seed and the entity's key, so that adding one entity
// does not shift the numbers of the others.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>

namespace payroll {

inline uint64_t SplitMix64(uint64_t& state) {
  uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

// A point of an inverse cumulative distribution: the value reached at probability p.
struct Quantile {
  double p;
  double value;
};

class Random {
 public:
  // A stream for the seed and the key parts (kind of entity, company, employee, month...).
  Random(uint64_t seed, std::initializer_list<uint64_t> key) {
    uint64_t mix = seed ^ 0x6a09e667f3bcc909ULL;
    for (uint64_t part : key) {
      uint64_t state = mix ^ part;
      mix = SplitMix64(state) ^ (part * 0x9fb21c651e98df25ULL);
    }
    for (uint64_t& word : s_)
      word = SplitMix64(mix);
  }

  uint64_t Next() {
    const uint64_t result = Rotl(s_[1] * 5, 7) * 9;
    const uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 45);
    return result;
  }

  // Uniform in [0, 1), 53 random bits.
  double Real() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }

  // Uniform whole number in [low, high], both included.
  int64_t Between(int64_t low, int64_t high) {
    const auto span = static_cast<unsigned __int128>(static_cast<__int128>(high) - low + 1);
    return low + static_cast<int64_t>((span * Next()) >> 64);
  }

  bool Chance(double probability) { return Real() < probability; }

  // Index drawn with the given relative weights.
  int Pick(std::span<const double> weights) {
    double total = 0;
    for (double w : weights)
      total += w;
    double r = Real() * total;
    for (size_t i = 0; i < weights.size(); ++i) {
      if (r < weights[i])
        return static_cast<int>(i);
      r -= weights[i];
    }
    return static_cast<int>(weights.size()) - 1;
  }

  // A value of a distribution given by its quantiles (ascending p from 0 to 1), linearly
  // interpolated between them.
  double FromQuantiles(std::span<const Quantile> quantiles) {
    const double u = Real();
    for (size_t i = 1; i < quantiles.size(); ++i) {
      if (u <= quantiles[i].p) {
        const Quantile& a = quantiles[i - 1];
        const Quantile& b = quantiles[i];
        return a.value + (b.value - a.value) * (u - a.p) / (b.p - a.p);
      }
    }
    return quantiles.back().value;
  }

 private:
  static uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
  uint64_t s_[4];
};

}  // namespace payroll
