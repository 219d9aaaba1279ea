// Start-up to the first painted frame and the peak resident memory then, of the game against the
// least Qt window of the same kind, both on Qt's offscreen platform. Each repetition spawns
// startup_probe once and times it from just before the spawn to its first paint event. After
// the benchmarks: "first frame ratio R" and "peak memory ratio R", life over minimal, medians.
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "median_reporter.h"

extern char** environ;

namespace {

struct ProbeResult {
    double seconds = 0;  // spawn to first paint
    double peak_rss_kb = 0;
    std::string error;  // empty: the probe reported both
};

long long MonotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

// Closes a descriptor when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() { Close(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }
    void Close() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

class SpawnActions {
public:
    SpawnActions() { posix_spawn_file_actions_init(&actions_); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    posix_spawn_file_actions_t* Get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

// This process's environment with Qt sent to its offscreen platform.
std::vector<std::string> ProbeEnvironment() {
    std::vector<std::string> variables;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        if (std::strncmp(*variable, "QT_QPA_PLATFORM=", 16) != 0) variables.emplace_back(*variable);
    }
    variables.emplace_back("QT_QPA_PLATFORM=offscreen");
    return variables;
}

ProbeResult RunProbe(const char* mode) {
    ProbeResult result;
    int ends[2];
    if (pipe(ends) != 0) {
        result.error = std::string("pipe: ") + std::strerror(errno);
        return result;
    }
    Descriptor read_end(ends[0]);
    Descriptor write_end(ends[1]);
    SpawnActions actions;
    // Qt's warnings come along on the same pipe, shown only when the probe fails.
    posix_spawn_file_actions_adddup2(actions.Get(), write_end.Get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(actions.Get(), write_end.Get(), STDERR_FILENO);
    posix_spawn_file_actions_addclose(actions.Get(), read_end.Get());
    posix_spawn_file_actions_addclose(actions.Get(), write_end.Get());

    std::vector<std::string> variables = ProbeEnvironment();
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::string path = LIFE_STARTUP_PROBE;
    std::string mode_argument = mode;
    char* argv[] = {path.data(), mode_argument.data(), nullptr};

    pid_t child = 0;
    const long long start_ns = MonotonicNanoseconds();
    const int spawned = posix_spawn(&child, path.c_str(), actions.Get(), nullptr, argv, envp.data());
    write_end.Close();
    if (spawned != 0) {
        result.error = "posix_spawn " + path + ": " + std::strerror(spawned);
        return result;
    }

    std::string output;
    char buffer[256];
    for (;;) {
        const ssize_t got = read(read_end.Get(), buffer, sizeof buffer);
        if (got > 0) {
            output.append(buffer, static_cast<std::size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            break;
        }
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        result.error = std::string("startup_probe ") + mode + " failed: " + output;
        return result;
    }

    long long painted_ns = 0;
    long long peak_kb = 0;
    std::istringstream lines(output);
    for (std::string key; lines >> key;) {
        if (key == "first_paint_ns") lines >> painted_ns;
        if (key == "peak_rss_kb") lines >> peak_kb;
    }
    if (painted_ns <= start_ns || peak_kb <= 0) {
        result.error = std::string("startup_probe ") + mode + " printed no first paint: " + output;
        return result;
    }
    result.seconds = static_cast<double>(painted_ns - start_ns) * 1e-9;
    result.peak_rss_kb = static_cast<double>(peak_kb);
    return result;
}

// One start-up per repetition; the repetitions of both benchmarks come interleaved.
void MeasureStartup(benchmark::State& state, const char* mode) {
    double peak_kb = 0;
    for (auto _ : state) {
        const ProbeResult result = RunProbe(mode);
        if (!result.error.empty()) {
            state.SkipWithError(result.error.c_str());
            break;
        }
        state.SetIterationTime(result.seconds);
        peak_kb = result.peak_rss_kb;
    }
    state.counters["peak_rss_mb"] = peak_kb / 1024.0;  // MiB, as VmHWM's kB are KiB
}

void BM_StartupLife(benchmark::State& state) { MeasureStartup(state, "life"); }
void BM_StartupMinimal(benchmark::State& state) { MeasureStartup(state, "minimal"); }
BENCHMARK(BM_StartupLife)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartupMinimal)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);


}  // namespace

int main(int argc, char** argv) {
    // Thirty start-ups of each, interleaved, so that a busy moment of the machine falls on both.
    // Flags given on the command line come later and so override these.
    if (!InitializeBenchmarks(argc, argv, {"--benchmark_repetitions=30",
                                         "--benchmark_enable_random_interleaving=true",
                                         "--benchmark_report_aggregates_only=true"})) return 1;

    // The first start-up of each reads its libraries and fonts from disk; the ones timed find
    // them in the page cache, as a user's second start of the day does.
    for (const char* mode : {"life", "minimal"}) {
        const ProbeResult warm_up = RunProbe(mode);
        if (!warm_up.error.empty()) {
            std::fprintf(stderr, "%s\n", warm_up.error.c_str());
            return 1;
        }
    }

    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (reporter.Failed()) return 1;

    const double life = reporter.Seconds("BM_StartupLife");
    const double minimal = reporter.Seconds("BM_StartupMinimal");
    if (life <= 0.0 || minimal <= 0.0) {
        std::fprintf(stderr, "no ratios: BM_StartupLife and BM_StartupMinimal must both run\n");
        return 0;  // filtered out on the command line
    }
    std::printf("first frame ratio offscreen %.2f\n", life / minimal);
    std::printf("peak memory ratio offscreen %.2f\n",
                reporter.Counter("BM_StartupLife", "peak_rss_mb") / reporter.Counter("BM_StartupMinimal", "peak_rss_mb"));
    return 0;
}
