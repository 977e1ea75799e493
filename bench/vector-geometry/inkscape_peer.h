#pragma once

// Running Inkscape as the peer of the path benchmarks: the input as an SVG
// file in a private folder, timed runs, and reading its result back.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/paths.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"

namespace korvi::bench {

// One SVG file in a private folder that lives as long as the object.
struct PeerSvgFile {
  std::filesystem::path dir;
  std::filesystem::path svg;
  bool ok = false;

  PeerSvgFile(const char* folder_prefix, const std::string& text) {
    if (!platform::make_private_temp_dir(folder_prefix, &dir)) return;
    svg = dir / "input.svg";
    ok = platform::write_file_atomically(svg, text);
  }
  ~PeerSvgFile() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  PeerSvgFile(const PeerSvgFile&) = delete;
  PeerSvgFile& operator=(const PeerSvgFile&) = delete;
};

// Seconds the program ran; none when it failed. With `peak_kb` it runs
// under /usr/bin/time, which reports the program's own peak memory.
inline std::optional<double> seconds_of(const std::vector<std::string>& argv, long* peak_kb = nullptr) {
  const auto start = std::chrono::steady_clock::now();
  const bool ran = peak_kb ? korvi::testing::run_program_with_peak(argv, peak_kb) : korvi::testing::run_program(argv);
  if (!ran) return std::nullopt;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The "d" of the first path element of an SVG file Inkscape wrote.
inline std::string first_path_data(const std::filesystem::path& file) {
  std::string text;
  if (!platform::read_file(file, &text)) return {};
  const std::size_t at = text.find(" d=\"");
  if (at == std::string::npos) return {};
  const std::size_t end = text.find('"', at + 4);
  return end == std::string::npos ? std::string() : text.substr(at + 4, end - at - 4);
}

}  // namespace korvi::bench
