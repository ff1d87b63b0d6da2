// The largest response file, "++HubProd++" with all nine of its components, written into
// memory through the in-memory window system, beside a plain copy of the same bytes.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/hub_choices.h"
#include "response/response_writer.h"
#include "response/text_stream.h"

namespace kx7::bench {
namespace {

std::string writeOnce(test::FakeWindowSystem& fake) {
    StringStream stream;
    if (!writeResponseFile(fake, stream)) {
        std::fprintf(stderr, "the writer failed\n");
        std::abort();
    }
    fake.calls.clear();
    return stream.bytes();
}

void BM_WriteLargestResponseFile(benchmark::State& state) {
    test::FakeWindowSystem fake;
    chooseHubWithEverything(fake);
    const std::size_t size = writeOnce(fake).size();
    for (auto _ : state) {
        StringStream stream;
        writeResponseFile(fake, stream);
        benchmark::DoNotOptimize(stream.bytes().data());
        // The fake keeps a record of every call; dropping it keeps each round the same.
        fake.calls.clear();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
    state.counters["file_bytes"] = static_cast<double>(size);
    state.counters["components"] = static_cast<double>(fake.control(LB_COMPONENTS).items.size());
}
BENCHMARK(BM_WriteLargestResponseFile);

// The floor: the same bytes copied into a new string.
void BM_CopyOfTheSameBytes(benchmark::State& state) {
    test::FakeWindowSystem fake;
    chooseHubWithEverything(fake);
    const std::string golden = writeOnce(fake);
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
