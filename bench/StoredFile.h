#pragma once
// Makes a benchmark's layer file look stored long ago (its last change an hour past), so that
// the scans go through the index kept of it, or just changed (its time ahead of the clock,
// never trusted), so that they read the file's index blocks.
#include <chrono>
#include <filesystem>
#include <string>

inline void SetStored(const std::string& path, bool longAgo) {
    const auto now = std::filesystem::file_time_type::clock::now();
    std::filesystem::last_write_time(path, longAgo ? now - std::chrono::hours(1) : now + std::chrono::hours(1));
}
