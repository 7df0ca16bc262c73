/*
 * Times formatting an int as a label, and adding and multiplying ScientificFloat values. Each loop
 * walks a small fixed table with a running index, so a time averages over mixed inputs, and hands
 * every result to DoNotOptimize so that the compiler cannot drop the work. Addition and
 * multiplication read the same operand pairs, which keeps their times comparable.
 */
#include "game/tools/KiloFormatter.h"
#include "game/tools/ScientificFloat.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>

namespace {

using Mirevo::FloatingPoint::ScientificFloat;

// Typical coin and price labels, from a few coins to billions.
void BM_KiloFormatInt(benchmark::State& state) {
  constexpr std::array<int, 8> kNumbers{0, 432, 7987, 15550, 999999, 1000000, 123456789, 2147483647};
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Game::Scripts::Tools::KiloFormatter::KiloFormat(kNumbers[i++ % kNumbers.size()]));
  }
}
BENCHMARK(BM_KiloFormatInt);

const std::array<ScientificFloat, 4>& Operands() {
  static const std::array<ScientificFloat, 4> operands{
      ScientificFloat(1.5F, 3), ScientificFloat(9.25F, 12), ScientificFloat(-4.75F, 7), ScientificFloat(3.125F, 20)};
  return operands;
}

void BM_ScientificFloatAdd(benchmark::State& state) {
  const auto& operands = Operands();
  std::size_t i = 0;
  for (auto _ : state) {
    // Neighbours are paired and the last wraps round to the first: i = 3 takes operands 3 and 0.
    const ScientificFloat& a = operands[i % 4];
    const ScientificFloat& b = operands[(i + 1) % 4];
    ++i;
    benchmark::DoNotOptimize(a + b);
  }
}
BENCHMARK(BM_ScientificFloatAdd);

void BM_ScientificFloatMultiply(benchmark::State& state) {
  const auto& operands = Operands();
  std::size_t i = 0;
  for (auto _ : state) {
    const ScientificFloat& a = operands[i % 4];
    const ScientificFloat& b = operands[(i + 1) % 4];
    ++i;
    benchmark::DoNotOptimize(a * b);
  }
}
BENCHMARK(BM_ScientificFloatMultiply);

}  // namespace
