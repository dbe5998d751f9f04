// What a damaged disk or another user may leave at the name of a file the game keeps beside its
// preferences, for the tests of each such file.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace nb::test {

struct HostileFile {
  const char* what;
  // Makes it at `file`; a link planted at the temporary name points at `victim`.
  std::function<void(const std::string& file, const std::string& victim)> make;
};

inline std::vector<HostileFile> hostile_files() {
  return {
      {"a FIFO", [](const std::string& f, const std::string&) { ::mkfifo(f.c_str(), 0644); }},
      {"a link to /dev/zero",
       [](const std::string& f, const std::string&) { ::symlink("/dev/zero", f.c_str()); }},
      {"a folder",
       [](const std::string& f, const std::string&) { std::filesystem::create_directory(f); }},
      {"a link at the temporary name",
       [](const std::string& f, const std::string& victim) {
         ::symlink(victim.c_str(), (f + ".tmp").c_str());
       }},
  };
}

}  // namespace nb::test
