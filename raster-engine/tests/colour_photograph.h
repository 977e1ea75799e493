#pragma once

// A camera photograph for the separation tests: matplotlib's Grace Hopper
// JPEG (a navy uniform and a flag, dark saturated colours beside skin and a
// blue sky), blurred and scaled by PIL at test time, in 8 and 16 bits per
// sample. Made once per run.

#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace photodoc::color::testing {

struct Photograph {
  static constexpr int kWidth = 256, kHeight = 300;
  std::vector<std::uint8_t> rgb8;    // interleaved R, G, B
  std::vector<std::uint16_t> rgb16;  // interleaved R, G, B, scaled from the same blur
  std::string why;                   // why there is none; empty when made
  bool absent = false;               // no python3 or no photograph: nothing to make it with

  std::size_t pixels() const { return static_cast<std::size_t>(kWidth) * kHeight; }
};

namespace photograph_detail {

constexpr const char* kPython = "/usr/bin/python3";
constexpr const char* kPhoto = "/usr/share/matplotlib/mpl-data/sample_data/grace_hopper.jpg";

// Writes photo8.rgb (bytes) and photo16.rgb (little-endian 16-bit): the
// JPEG blurred in 8 bits, then scaled as bytes and, from 8-bit levels × 257,
// as floats.
constexpr const char* kScript = R"(
import sys
import numpy as np
from PIL import Image, ImageFilter
src, out, w, h = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
im = Image.open(src).convert('RGB').filter(ImageFilter.GaussianBlur(1.5))
open(out + '/photo8.rgb', 'wb').write(im.resize((w, h), Image.LANCZOS).tobytes())
planes = [Image.fromarray(np.asarray(c, dtype=np.float32) * 257.0, 'F').resize((w, h), Image.LANCZOS)
          for c in im.split()]
deep = np.clip(np.rint(np.stack([np.asarray(p) for p in planes], axis=-1)), 0, 65535).astype('<u2')
open(out + '/photo16.rgb', 'wb').write(deep.tobytes())
)";

template <typename T>
bool read_samples(const std::filesystem::path& file, std::size_t count, std::vector<T>* out) {
  out->assign(count, 0);
  std::ifstream in(file, std::ios::binary);
  in.read(reinterpret_cast<char*>(out->data()), static_cast<std::streamsize>(count * sizeof(T)));
  return in.gcount() == static_cast<std::streamsize>(count * sizeof(T));
}

inline Photograph make() {
  Photograph photo;
  if (!std::filesystem::exists(kPython) || !std::filesystem::exists(kPhoto)) {
    photo.why = "Debian's python3 or matplotlib's sample photograph is not installed";
    photo.absent = true;
    return photo;
  }
  korvi::testing::TempDir dir;
  std::string error;
  if (!korvi::testing::run_program({kPython, "-c", kScript, kPhoto, dir.path().string(),
                                    std::to_string(Photograph::kWidth), std::to_string(Photograph::kHeight)},
                                   {}, &error)) {
    photo.why = "PIL could not make the photograph: " + error;
    return photo;
  }
  const std::size_t samples = photo.pixels() * 3;
  if (!read_samples(dir / "photo8.rgb", samples, &photo.rgb8) ||
      !read_samples(dir / "photo16.rgb", samples, &photo.rgb16)) {
    photo.why = "PIL wrote a short photograph";
    photo.rgb8.clear();
    photo.rgb16.clear();
  }
  // The 16-bit file is little-endian, as this machine reads it.
  static_assert(std::endian::native == std::endian::little);
  return photo;
}

}  // namespace photograph_detail

// Shared by every test of the run; `why` is set when it could not be made.
// Tests skip only when it is `absent`.
inline const Photograph& photograph() {
  static const Photograph photo = photograph_detail::make();
  return photo;
}

}  // namespace photodoc::color::testing
