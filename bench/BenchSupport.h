#pragma once
// What the benchmark programs share: a scratch folder that is removed when the program ends,
// a peer command timed as a subprocess once per iteration of a manual-time benchmark, and the
// medians of repeated measurements.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>
#include <unistd.h>

namespace bench {

// /tmp/bench-NAME-XXXXXX, made on first use and removed with what it holds at the end.
inline const std::string& ScratchFolder(const char* name) {
    struct Folder {
        std::string path;
        ~Folder() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    };
    static const Folder folder{[name] {
        std::string templ = std::string("/tmp/bench-") + name + "-XXXXXX";
        if (!::mkdtemp(templ.data())) std::abort();
        return templ;
    }()};
    return folder.path;
}

// Times work once per iteration of a manual-time benchmark, after an untimed before; the mean
// seconds of a run.
inline double TimeEach(benchmark::State& state, const std::function<void()>& before,
                       const std::function<void()>& work) {
    double total = 0;
    for (auto _ : state) {
        before();
        const auto t0 = std::chrono::steady_clock::now();
        work();
        const double dt = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(dt);
        total += dt;
    }
    return state.iterations() ? total / static_cast<double>(state.iterations()) : 0;
}

// Runs command (its output discarded) for each iteration, removing output first; the mean
// seconds of a run, or 0 when the command failed.
inline double TimeCommand(benchmark::State& state, const std::string& command, const std::string& output) {
    const std::string quiet = command + " >/dev/null 2>&1";
    bool failed = false;
    const double mean = TimeEach(
        state, [&] { std::remove(output.c_str()); },
        [&] {
            if (!failed && std::system(quiet.c_str()) != 0) {
                failed = true;
                state.SkipWithError(("failed: " + command).c_str());
            }
        });
    return failed ? 0 : mean;
}

// Seconds of each repetition of a named measurement; summaries compare their medians.
inline std::map<std::string, std::vector<double>>& Runs() {
    static std::map<std::string, std::vector<double>> runs;
    return runs;
}
inline void Keep(const std::string& name, double seconds) { Runs()[name].push_back(seconds); }
inline double Median(const std::string& name) {
    auto v = Runs()[name];
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

} // namespace bench
