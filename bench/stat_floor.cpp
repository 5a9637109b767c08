// zenvar-stat-floor <data folder> <receipt> [runs]: the floor of a warm launch, one stat() per
// file that the launcher lists as installed (the receipt's `files`, relative to the data folder).
// Prints the file count and the best and median wall times of that many runs (9 by default).

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: zenvar-stat-floor <data folder> <receipt> [runs]\n");
    return 2;
  }
  const std::string data = argv[1];
  std::ifstream in(argv[2]);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const nlohmann::json receipt = nlohmann::json::parse(text, nullptr, false);
  if (!receipt.is_object() || !receipt.contains("files")) {
    std::fprintf(stderr, "not a receipt: %s\n", argv[2]);
    return 1;
  }
  std::vector<std::string> paths;
  for (const auto& file : receipt["files"]) paths.push_back(data + "/" + file["path"].get<std::string>());
  const int runs = argc == 4 ? std::atoi(argv[3]) : 9;
  std::vector<double> times;
  for (int run = 0; run < runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    struct stat info {};
    for (const std::string& path : paths) {
      if (::stat(path.c_str(), &info) != 0) {
        std::fprintf(stderr, "missing: %s\n", path.c_str());
        return 1;
      }
    }
    times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::ranges::sort(times);
  std::printf("{\"files\": %zu, \"best\": %.6f, \"median\": %.6f}\n", paths.size(), times.front(), times[times.size() / 2]);
  return 0;
}
