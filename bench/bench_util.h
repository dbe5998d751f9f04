// What the benchmarks share: where the built assets are, and the process's peak memory.
#pragma once

#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace nb::bench {

inline std::string assets_dir() {
  if (const char* dir = std::getenv("NUMBLOOM_ASSETS")) return dir;
  // Where this build's asset pipeline wrote them.
  return NUMBLOOM_BUILT_ASSETS;
}

// Peak resident memory of the whole process so far, in megabytes.
inline double peak_rss_mb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

}  // namespace nb::bench
