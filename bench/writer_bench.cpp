// The largest response file, "++HubProd++" with all nine of its components, composed from its
// choices, beside a plain copy of the same bytes.

#include <benchmark/benchmark.h>

#include <string>

#include "bench/hub_choices.h"
#include "response/response_file.h"

namespace kx7::bench {
namespace {

void BM_ComposeLargestResponseFile(benchmark::State& state) {
    const ResponseChoices choices = hubWithEverything();
    const std::size_t size = composeResponseFile(choices, "or", CodeSet()).size();
    for (auto _ : state) {
        std::string bytes = composeResponseFile(choices, "or", CodeSet());
        benchmark::DoNotOptimize(bytes.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
    state.counters["file_bytes"] = static_cast<double>(size);
    state.counters["components"] = static_cast<double>(choices.components.size());
}
BENCHMARK(BM_ComposeLargestResponseFile);

// The floor: the same bytes copied into a new string.
void BM_CopyOfTheSameBytes(benchmark::State& state) {
    const std::string golden = composeResponseFile(hubWithEverything(), "or", CodeSet());
    for (auto _ : state) {
        std::string copy(golden);
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * golden.size()));
    state.counters["file_bytes"] = static_cast<double>(golden.size());
}
BENCHMARK(BM_CopyOfTheSameBytes);

}  // namespace
}  // namespace kx7::bench

BENCHMARK_MAIN();
