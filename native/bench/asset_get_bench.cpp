// Throughput of decompressing the largest embedded asset, as the scheme
// handler does on every request.
#include <benchmark/benchmark.h>

#include "context/asset_table.h"

namespace {

using veltrano::context::AssetTable;

std::string largest_key(const AssetTable& table) {
  std::string key;
  std::size_t largest = 0;
  for (const auto& stored : table.iterate()) {
    if (stored.size >= largest) {
      largest = stored.size;
      key = std::string(stored.key);
    }
  }
  return key;
}

void BM_GetLargestAsset(benchmark::State& state) {
  AssetTable table(veltrano::context::embedded_asset_table());
  std::string key = largest_key(table);
  std::size_t bytes = table.get(key)->size();
  for (auto _ : state) benchmark::DoNotOptimize(table.get(key));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.SetLabel(key + " (" + std::to_string(bytes) + " bytes)");
}
BENCHMARK(BM_GetLargestAsset)->Unit(benchmark::kMillisecond);

void BM_LookupMiss(benchmark::State& state) {
  AssetTable table(veltrano::context::embedded_asset_table());
  for (auto _ : state) benchmark::DoNotOptimize(table.find("/no/such/asset.js"));
}
BENCHMARK(BM_LookupMiss);

}  // namespace

BENCHMARK_MAIN();
