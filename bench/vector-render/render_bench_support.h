#pragma once

// What the renderer benchmarks share: a deterministic random source, a
// generated SVG file in a private folder, one frame onto a surface, the
// rsvg-convert peer, and peak resident memory beside the times.

#include <benchmark/benchmark.h>

#include <cairo.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/paths.h"
#include "testing/peak_memory.h"
#include "vector-engine/render/cairo_objects.h"
#include "vector-engine/render/scene_renderer.h"
#include "vector-engine/scene/scene.h"

extern char** environ;

namespace korvi::bench {

// Small deterministic generator, so every run draws the same picture.
struct Random {
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  double next() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return static_cast<double>(state >> 11) / static_cast<double>(1ull << 53);
  }
  double range(double lo, double hi) { return lo + (hi - lo) * next(); }
  int below(int n) { return static_cast<int>(next() * n); }
};

// An SVG text written once into a private folder, removed with the object.
struct SvgFile {
  std::filesystem::path dir;
  std::filesystem::path path;
  std::string text;

  SvgFile(const std::string& folder_prefix, const std::string& name, std::string svg) : text(std::move(svg)) {
    platform::make_private_temp_dir(folder_prefix, &dir);
    path = dir / name;
    platform::write_file_atomically(path, text);
  }
  ~SvgFile() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

// One frame onto a cleared surface.
inline svgscene::RenderResult render_frame(svgscene::SceneRenderer& renderer, cairo_surface_t* surface) {
  const svgscene::cairo::Context context(cairo_create(surface));
  cairo_t* cr = context.get();
  cairo_set_source_rgba(cr, 0, 0, 0, 0);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  return renderer.render(cr, svgscene::Rect{});
}

// CPU time, user and system, of a usage record in milliseconds.
inline double cpu_ms(const rusage& usage) {
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

using korvi::testing::process_cpu_ms;

// This process's peak resident memory so far, as the counter "peak_rss_MB".
inline void report_peak_rss(benchmark::State& state) {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// What rsvg-convert does, done by us: read the file, render it at size ×
// size, write a PNG (with Cairo's PNG writer, which rsvg-convert uses too).
inline void read_render_png(benchmark::State& state, const SvgFile& file, int size) {
  const std::filesystem::path out = file.dir / "korvi.png";
  const double cpu_start = process_cpu_ms();
  for (auto _ : state) {
    std::string text;
    platform::read_file(file.path, &text);
    svgscene::Scene scene(svgscene::parse_svg(text));
    svgscene::SceneRenderer renderer(scene);
    const svgscene::cairo::Surface owned(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size));
    cairo_surface_t* surface = owned.get();
    render_frame(renderer, surface);
    cairo_surface_write_to_png(surface, out.c_str());
  }
  state.counters["cpu_ms"] = (process_cpu_ms() - cpu_start) / static_cast<double>(state.iterations());
  report_peak_rss(state);
}

// A peer program run once per iteration; its own CPU time per run as
// "cpu_ms" and its peak resident memory as "peak_rss_MB".
inline void run_peer(benchmark::State& state, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  long peak_kb = 0;
  double cpu = 0;
  for (auto _ : state) {
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
      state.SkipWithError((args[0] + " is not installed").c_str());
      return;
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    peak_kb = std::max(peak_kb, usage.ru_maxrss);
    cpu += cpu_ms(usage);
  }
  state.counters["cpu_ms"] = cpu / static_cast<double>(state.iterations());
  state.counters["peak_rss_MB"] = static_cast<double>(peak_kb) / 1024.0;
}

// rsvg-convert of the file to PNG.
inline void run_rsvg_convert(benchmark::State& state, const SvgFile& file) {
  run_peer(state, {"rsvg-convert", "-o", (file.dir / "rsvg.png").string(), file.path.string()});
}

}  // namespace korvi::bench
