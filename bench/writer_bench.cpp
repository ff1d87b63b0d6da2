// The largest response file, "++HubProd++" with all nine of its components, written into
// memory through the in-memory window system, beside a plain copy of the same bytes.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "catalogue/products.h"
#include "resources/text_resources.h"
#include "response/response_writer.h"
#include "response/text_stream.h"
#include "tests/support/fake_window_system.h"

namespace kx7 {
namespace {

constexpr int HUB_ROW = 0;

std::string text(std::uint32_t id) {
    return loadText(stringTable(), static_cast<ResourceId>(id), TEXT_BUFFER);
}

// The controls as the dialog leaves them for the save: the products sorted with their rows
// as handles, the hub product chosen with every component it allows, the initial options.
void chooseHubWithEverything(test::FakeWindowSystem& fake) {
    for (int row = 0; row < PRODUCT_COUNT; ++row) {
        int index =
            fake.insertItem(CB_PRODUCT, LIT_SORTASCENDING, text(ProductTable[row].displayStringId));
        fake.setItemHandle(CB_PRODUCT, index, row);
    }
    for (auto& item : fake.control(CB_PRODUCT).items) {
        item.selected = item.handle == HUB_ROW;
    }
    for (const ComponentEntry& c : ComponentTable) {
        if (c.bit & ProductTable[HUB_ROW].componentMask) {
            fake.insertItem(LB_COMPONENTS, LIT_END, text(c.stringId));
        }
    }
    for (auto& item : fake.control(LB_COMPONENTS).items) {
        item.selected = true;
    }
    fake.control(EF_FILE_DIRECTORY).text = "C:\\PENTAK";
    fake.control(CK_UPDATE_CONFIG).checked = true;
    fake.control(CK_SAVE_BACKUP).checked = false;
    fake.calls.clear();
}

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
}  // namespace kx7

BENCHMARK_MAIN();
