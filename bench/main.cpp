// The one entry point of koravent_bench: every bench/*.cpp only registers benchmarks (and their
// aims, bench/aims.h); the table shows each row with its aim line under it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "aims.h"

namespace {

// Benchmark's own console table (colour only on a terminal, counters in one column, as
// BENCHMARK_MAIN shows it), with an aim line under each row.
class AimReporter : public benchmark::ConsoleReporter {
 public:
  AimReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Color : OO_None) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      const std::string row = run.benchmark_name();
      const double multiplier = benchmark::GetTimeUnitMultiplier(run.time_unit);
      const double seconds = run.GetAdjustedRealTime() / multiplier;
      seconds_.insert_or_assign(std::string(koravent::bench::base_name(row)), seconds);
      const auto* aim = koravent::bench::aim_of(row);
      if (aim && aim->own_lines) continue;
      GetOutputStream() << koravent::bench::aim_line(row, seconds,
                                                     benchmark::GetTimeUnitString(run.time_unit),
                                                     multiplier, seconds_)
                        << '\n';
    }
  }

 private:
  std::map<std::string, double, std::less<>> seconds_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  AimReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
