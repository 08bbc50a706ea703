// Decoding speed of `AssetTable::get`, as the scheme handler calls it for
// every request, beside two peers over the same Brotli streams in the same
// run:
// - "reused buffer": libbrotli's one-shot decoder into one buffer that is
//   allocated and faulted in once, the least the decoding itself costs;
// - "brotli -t": the `brotli` tool testing the stream, its process start
//   taken out: one run over the file given N times less one run over it
//   given once, divided by N - 1.
// Subjects, by decoded size: see pick_subjects.
//   ./build/native/veltrano_asset_bench [--benchmark_repetitions=5]
#include <benchmark/benchmark.h>
#include <brotli/decode.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "context/asset_table.h"

extern char** environ;

namespace {

using veltrano::context::AssetTable;
namespace fs = std::filesystem;

constexpr int TOOL_REPEATS = 20;

struct Subject {
  std::string role;  // "script" or "overall"
  std::string key;
  const unsigned char* stream = nullptr;
  std::size_t stream_size = 0;
  std::size_t size = 0;  // decoded
  fs::path stream_file;
};

long minor_faults() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_minflt;
}

void BM_Get(benchmark::State& state, const AssetTable* table, const Subject* subject) {
  long faults = minor_faults();
  for (auto _ : state) benchmark::DoNotOptimize(table->get(subject->key));
  state.counters["faults/op"] =
      benchmark::Counter(static_cast<double>(minor_faults() - faults), benchmark::Counter::kAvgIterations);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * subject->size));
}

void BM_ReusedBuffer(benchmark::State& state, const Subject* subject) {
  std::vector<std::uint8_t> out(subject->size, 1);
  for (auto _ : state) {
    std::size_t decoded = out.size();
    BrotliDecoderDecompress(subject->stream_size, subject->stream, &decoded, out.data());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * subject->size));
}

double run_tool_seconds(const fs::path& file, int repeats) {
  std::vector<std::string> args = {"brotli", "-t"};
  for (int i = 0; i < repeats; ++i) args.push_back(file.string());
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  auto started = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, "brotli", nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

void BM_BrotliTool(benchmark::State& state, const Subject* subject) {
  for (auto _ : state) {
    double once = run_tool_seconds(subject->stream_file, 1);
    double many = run_tool_seconds(subject->stream_file, TOOL_REPEATS);
    if (once < 0 || many < 0) {
      state.SkipWithError("brotli -t failed (is the brotli tool installed?)");
      break;
    }
    state.SetIterationTime(std::max(many - once, 0.0) / (TOOL_REPEATS - 1));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * subject->size));
}

void BM_LookupMiss(benchmark::State& state, const AssetTable* table) {
  for (auto _ : state) benchmark::DoNotOptimize(table->find("/no/such/asset.js"));
}

// Keeps every per-run time so the ratios can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
        times_[run.run_name.function_name].push_back(run.GetAdjustedRealTime());
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  double median(const std::string& name) const {
    auto found = times_.find(name);
    if (found == times_.end() || found->second.empty()) return 0;
    std::vector<double> values = found->second;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
  }

 private:
  std::map<std::string, std::vector<double>> times_;
};

// The largest script, the largest one under 256 KiB (the size of most of
// the export's large scripts) and the largest asset overall when that is not
// the largest script.
std::vector<Subject> pick_subjects(const AssetTable& table) {
  constexpr std::size_t MID_SCRIPT_LIMIT_BYTES = 256 * 1024;
  Subject script, mid_script, overall;
  for (const auto& stored : table.iterate()) {
    std::string key(stored.key);
    std::size_t size = table.get(key)->size;
    Subject candidate{"", key, stored.data, stored.size, size};
    if (key.ends_with(".js") && size > script.size) script = candidate;
    if (key.ends_with(".js") && size < MID_SCRIPT_LIMIT_BYTES && size > mid_script.size) mid_script = candidate;
    if (size > overall.size) overall = candidate;
  }
  script.role = "script";
  mid_script.role = "script<256KiB";
  overall.role = "overall";
  std::vector<Subject> subjects = {script, mid_script};
  if (overall.key != script.key) subjects.push_back(overall);
  return subjects;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  AssetTable table(veltrano::context::embedded_asset_table());
  std::vector<Subject> subjects = pick_subjects(table);
  fs::path dir = fs::temp_directory_path() / ("veltrano-asset-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  for (Subject& subject : subjects) {
    subject.stream_file = dir / (std::to_string(&subject - subjects.data()) + ".br");
    std::ofstream(subject.stream_file, std::ios::binary)
        .write(reinterpret_cast<const char*>(subject.stream), static_cast<std::streamsize>(subject.stream_size));
    std::printf("%-14s %s: %zu bytes decoded, %zu compressed\n", subject.role.c_str(), subject.key.c_str(),
                subject.size, subject.stream_size);
  }
  for (const Subject& subject : subjects) {
    benchmark::RegisterBenchmark(("get/" + subject.role).c_str(), BM_Get, &table, &subject)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("reused_buffer/" + subject.role).c_str(), BM_ReusedBuffer, &subject)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("brotli_t/" + subject.role).c_str(), BM_BrotliTool, &subject)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RegisterBenchmark("lookup_miss", BM_LookupMiss, &table);

  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const Subject& subject : subjects) {
    double get = reporter.median("get/" + subject.role);
    double reused = reporter.median("reused_buffer/" + subject.role);
    double tool = reporter.median("brotli_t/" + subject.role);
    if (get > 0 && reused > 0 && tool > 0) {
      std::printf("%-14s speed of get: %.2f x brotli -t, %.2f x reused buffer\n", subject.role.c_str(), tool / get,
                  reused / get);
    }
  }
  fs::remove_all(dir);
  benchmark::Shutdown();
}
