#pragma once

// What the benchmarks that end with a ratio share: a reporter that shows the runs as usual and
// keeps each benchmark's median, and start-up flags that the command line can override.
#include <unistd.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

class MedianReporter final : public benchmark::ConsoleReporter {
public:
    MedianReporter()
        : ConsoleReporter(isatty(STDOUT_FILENO) != 0 ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& reports) override {
        ConsoleReporter::ReportRuns(reports);
        for (const Run& run : reports) {
            // The function's name, then its arguments if any: "BM_TickOnQt/busy:1".
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
            if (run.error_occurred) {
                failed_ = true;
                continue;
            }
            // With repetitions the median stands for the benchmark; otherwise its one run does.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Aggregate && !median) continue;
            if (!median && with_median_.count(name) != 0) continue;
            if (median) with_median_.insert(name);
            seconds_[name] = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            for (const auto& [counter, value] : run.counters) counters_[{name, counter}] = value.value;
        }
    }

    bool Failed() const { return failed_; }
    // Real time per iteration, or 0 when the benchmark did not run.
    double Seconds(const std::string& name) const {
        const auto found = seconds_.find(name);
        return found == seconds_.end() ? 0.0 : found->second;
    }
    double Counter(const std::string& name, const std::string& counter) const {
        const auto found = counters_.find({name, counter});
        return found == counters_.end() ? 0.0 : found->second;
    }

private:
    std::map<std::string, double> seconds_;
    std::map<std::pair<std::string, std::string>, double> counters_;
    std::set<std::string> with_median_;
    bool failed_ = false;
};

// Google Benchmark's start with these flags first, so that flags given on the command line,
// coming later, override them. False when a flag is not known.
inline bool InitializeBenchmarks(int argc, char** argv, std::vector<std::string> defaults) {
    std::vector<char*> args{argv[0]};
    for (std::string& flag : defaults) args.push_back(flag.data());
    args.insert(args.end(), argv + 1, argv + argc);
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    return !benchmark::ReportUnrecognizedArguments(count, args.data());
}
