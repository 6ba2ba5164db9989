/*
 * Steps the machine's 24-bit state and scales it to a fraction: 5 becomes 2814644, about 0.1678.
 */
#include "services/random.h"

#include "services/machine.h"

namespace zq::services {

float randomFraction(Machine& m) {
  constexpr std::uint64_t mask = (1U << 24) - 1;
  m.random.x = static_cast<std::uint32_t>((214013U * std::uint64_t{m.random.x} + 1744579U) & mask);
  return static_cast<float>(m.random.x) / static_cast<float>(1U << 24);
}

}  // namespace zq::services
