#pragma once
// What the benchmark programs share: a scratch folder that is removed when the program ends,
// and a peer command timed as a subprocess, once per iteration of a manual-time benchmark.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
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

// Runs command (its output discarded) for each iteration, removing output first; the mean
// seconds of a run, or 0 when the command failed.
inline double TimeCommand(benchmark::State& state, const std::string& command, const std::string& output) {
    const std::string quiet = command + " >/dev/null 2>&1";
    double total = 0;
    for (auto _ : state) {
        std::remove(output.c_str());
        const auto t0 = std::chrono::steady_clock::now();
        if (std::system(quiet.c_str()) != 0) {
            state.SkipWithError(("failed: " + command).c_str());
            return 0;
        }
        const double dt = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(dt);
        total += dt;
    }
    return total / static_cast<double>(state.iterations());
}

} // namespace bench
