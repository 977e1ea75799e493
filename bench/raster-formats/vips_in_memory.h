#pragma once

// libvips with the picture held in memory, as a Korvi document is held, so
// that the memory an operation adds is measured the same way for both: the
// .v file is read and copied into memory (vips_image_copy_memory), the
// resident size then is the baseline, the peak is reset
// (/proc/self/clear_refs) and the operation runs, timed by itself. Through
// python3's ctypes, for libvips' own calls without a C program of ours.
//   save:      the held picture to a file named with its options,
//              e.g. "out.tif[compression=lzw,predictor=horizontal]";
//   maplut:    the held picture through a LUT image, written to a file;
//   gaussblur: the held picture blurred (sigma), written to memory.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <sstream>
#include <string>
#include <vector>

#include "testing/programs.h"

namespace korvi::bench {

inline constexpr const char* kVipsHeldPicture =
    "import ctypes, sys, time\n"
    "v = ctypes.CDLL('libvips.so.42')\n"
    "if v.vips_init(b'peer') != 0: sys.exit('vips_init failed')\n"
    "v.vips_image_new_from_file.restype = ctypes.c_void_p\n"
    "v.vips_image_copy_memory.restype = ctypes.c_void_p\n"
    "v.vips_image_copy_memory.argtypes = [ctypes.c_void_p]\n"
    "v.vips_image_write_to_memory.restype = ctypes.c_void_p\n"
    "def status(key):\n"
    "    return int([l.split()[1] for l in open('/proc/self/status') if l.startswith(key)][0])\n"
    "def load(path):\n"
    "    image = ctypes.c_void_p(v.vips_image_new_from_file(path.encode(), None))\n"
    "    if not image: sys.exit('the picture could not be read')\n"
    "    return image\n"
    "held = ctypes.c_void_p(v.vips_image_copy_memory(load(sys.argv[2])))\n"
    "if not held: sys.exit('the picture could not be held in memory')\n"
    "op = sys.argv[1]\n"
    "lut = load(sys.argv[3]) if op == 'maplut' else None\n"
    "base = status('VmRSS')\n"
    "open('/proc/self/clear_refs', 'w').write('5')\n"
    "out = ctypes.c_void_p()\n"
    "t = time.perf_counter()\n"
    "if op == 'save':\n"
    "    if v.vips_image_write_to_file(held, sys.argv[3].encode(), None) != 0: sys.exit('the save failed')\n"
    "elif op == 'maplut':\n"
    "    if v.vips_maplut(held, ctypes.byref(out), lut, None) != 0: sys.exit('maplut failed')\n"
    "    if v.vips_image_write_to_file(out, sys.argv[4].encode(), None) != 0: sys.exit('the write failed')\n"
    "elif op == 'gaussblur':\n"
    "    size = ctypes.c_size_t()\n"
    "    if v.vips_gaussblur(held, ctypes.byref(out), ctypes.c_double(float(sys.argv[3])), None) != 0:\n"
    "        sys.exit('gaussblur failed')\n"
    "    if not v.vips_image_write_to_memory(out, ctypes.byref(size)): sys.exit('write_to_memory failed')\n"
    "else:\n"
    "    sys.exit('unknown operation')\n"
    "print('seconds', time.perf_counter() - t)\n"
    "print('baseline_kb', base)\n"
    "print('peak_kb', status('VmHWM'))\n";

// One run: the operation's seconds, the resident MiB with the picture held
// and the peak MiB during the operation (the picture included).
struct VipsHeldRun {
  double seconds = -1;
  double baseline_mb = 0;
  double peak_mb = 0;
  double added_mb() const { return peak_mb - baseline_mb; }
};

// Runs `op` on the .v file `picture` with `args` after it; false with a
// sentence when python3 or libvips failed or reported nothing.
inline bool run_vips_held(const std::string& op, const std::string& picture, const std::vector<std::string>& args,
                          VipsHeldRun* run, std::string* error) {
  std::vector<std::string> argv = {"/usr/bin/python3", "-c", kVipsHeldPicture, op, picture};
  argv.insert(argv.end(), args.begin(), args.end());
  std::string output;
  if (!korvi::testing::run_program_output(argv, &output, {}, error)) {
    *error = "libvips through python3 failed: " + *error;
    return false;
  }
  *run = {};
  std::istringstream lines(output);
  std::string name, value;
  while (lines >> name >> value) {
    double v = 0;
    std::from_chars(value.data(), value.data() + value.size(), v);
    if (name == "seconds") run->seconds = v;
    if (name == "baseline_kb") run->baseline_mb = v / 1024.0;
    if (name == "peak_kb") run->peak_mb = v / 1024.0;
  }
  if (run->seconds < 0 || run->peak_mb <= 0) {
    *error = "libvips reported no time or peak";
    return false;
  }
  return true;
}

// Ours ([0]) against the held peer ([1]): each side's median time in ms and
// median MiB added over its baseline, and the two ratios.
inline void report_held_comparison(benchmark::State& state, const std::vector<double> (&ms)[2],
                                   const std::vector<double> (&added_mb)[2]) {
  auto median = [](std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  state.counters["korvi_ms"] = median(ms[0]);
  state.counters["vips_ms"] = median(ms[1]);
  state.counters["ratio"] = median(ms[0]) / median(ms[1]);
  state.counters["korvi_MB"] = median(added_mb[0]);
  state.counters["vips_MB"] = median(added_mb[1]);
  state.counters["added_ratio"] = median(added_mb[0]) / median(added_mb[1]);
}

}  // namespace korvi::bench
