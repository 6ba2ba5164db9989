#pragma once
// The game's one random generator: 24 bits, the same sequence every run.

#include <cstdint>

namespace zq::services {

struct Machine;

struct RandomState {
  std::uint32_t x = 5;
};

// The next number in [0, 1); exactly representable in single precision.
float randomFraction(Machine& m);

}  // namespace zq::services
