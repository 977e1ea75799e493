/*
 * Builds the state a separation works from and hands out shared instances of it. Constructing one
 * derives the press model, the decode tables and a grid of Newton starting points, while the large
 * lookup table waits for its first use. The factory returns the built-in separation for the
 * default press and otherwise looks in a small cache guarded by a mutex, ordered from least to
 * most recently used.
 */
#include "raster-colour/separation.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <deque>
#include <mutex>

#include "raster-colour/builtin_cmyk_profile.h"
#include "raster-colour/colour_arithmetic.h"
#include "raster-colour/separation_impl.h"

namespace photodoc::color {

namespace {

std::atomic<std::int64_t> g_next_serial{0};

constexpr int kSeedNewtonSteps = 12;
constexpr double kSeedTolerance = 1e-9;

// Recently used non-default separations, oldest first.
constexpr std::size_t kSeparationCacheSize = 4;

struct SeparationCache {
  std::mutex mutex;
  std::deque<std::shared_ptr<const Separation>> entries;
};

SeparationCache& separation_cache() {
  static SeparationCache cache;
  return cache;
}

}  // namespace

Separation::Impl::Impl(const mode_ops::SeparationSetup& setup_in)
    : setup(setup_in), model(press_model_from_setup(setup_in)) {
  press_cube_at_black(&cube_black0, model, 0.0);
  // With this difference the cube at black k is cube_black0 + k·delta, so it need not be rebuilt
  // from the primaries for each k.
  for (int n = 0; n < 8; ++n)
    for (int c = 0; c < 3; ++c) cube_black_delta.corner[n][c] = model.primaries[n + 8][c] - model.primaries[n][c];

  decode8.resize(256);
  for (int i = 0; i < 256; ++i) decode8[i] = static_cast<float>(srgb_decode(i / 255.0));
  decode16.resize(65536);
  for (int i = 0; i < 65536; ++i) decode16[i] = static_cast<float>(srgb_decode(i / 65535.0));

  for (int v = 0; v < 256; ++v) {
    // As `lut_cell` places the encoded value v/255.
    const double x = v / 255.0 * kLutCellSide;
    const int cell = static_cast<int>(std::floor(x));
    // Code 255 lands exactly on the upper edge, x = kLutCellSide. It is placed in the last cell
    // with fraction 1, so the cell's upper node still lies inside the table.
    code_fraction[v] = cell < kLutCellSide ? x - cell : 1.0;
    code_cell[v] = static_cast<std::uint8_t>(std::min(cell, kLutCellSide - 1));
  }

  constexpr int side = kSeedGridSide;
  seed_grid.resize(static_cast<std::size_t>(side) * side * side * 3);
  for (int i = 0; i < side; ++i) {
    for (int j = 0; j < side; ++j) {
      for (int k = 0; k < side; ++k) {
        // The floor of 1e-6 keeps the targets above zero.
        double target[3] = {std::max(srgb_decode(i / 32.0), 1e-6), std::max(srgb_decode(j / 32.0), 1e-6),
                            std::max(srgb_decode(k / 32.0), 1e-6)};
        double cmy[3] = {0.5, 0.5, 0.5};
        // The result is stored whether or not the iteration converged. It is only a starting point
        // and may lie outside 0..1, as far as −0.25 or 1.25.
        press_newton(cube_black0, target, cmy, kSeedNewtonSteps, kSeedTolerance);
        float* out = &seed_grid[(static_cast<std::size_t>(i * side + j) * side + k) * 3];
        for (int c = 0; c < 3; ++c) out[c] = static_cast<float>(cmy[c]);
      }
    }
  }
  // Serials start at 1, so 0 belongs to no separation.
  serial = g_next_serial.fetch_add(1) + 1;
}

void Separation::Impl::ensure_lut() {
  // Threads that arrive during the build wait for it to finish; if it throws, the next call tries
  // again.
  std::call_once(lut_once, [this] { build_lut(); });
}

Separation::Separation(const mode_ops::SeparationSetup& setup) : impl_(std::make_unique<Impl>(setup)) {}

Separation::~Separation() = default;

const PressModel& Separation::press_model() const { return impl_->model; }

const mode_ops::SeparationSetup& Separation::setup() const { return impl_->setup; }

std::int64_t Separation::serial() const { return impl_->serial; }

int Separation::lut_size() const {
  impl_->ensure_lut();
  return impl_->lut_size;
}

double Separation::lut_build_ms() const {
  impl_->ensure_lut();
  return impl_->lut_build_ms;
}

std::shared_ptr<const Separation> make_separation(const mode_ops::SeparationSetup& setup) {
  mode_ops::SeparationSetup key = setup;
  // Setups that differ only in gamma share one separation, and the setup stored in a newly built
  // one therefore reports 140, not the caller's value.
  key.gamma_x100 = 140;
  // A shared_ptr with no owner: it points at the built-in separation but never deletes it.
  if (is_default_setup(key)) return std::shared_ptr<const Separation>(std::shared_ptr<void>(), builtin_separation());

  SeparationCache& cache = separation_cache();
  {
    std::lock_guard lock(cache.mutex);
    auto hit = std::find_if(cache.entries.begin(), cache.entries.end(),
                            [&](const auto& entry) { return entry->setup() == key; });
    if (hit != cache.entries.end()) {
      // Copied before the erase, which ends the life of the cached pointer. Moving the entry to
      // the back marks it as newest: a hit on B turns A B C D into A C D B.
      std::shared_ptr<const Separation> found = *hit;
      cache.entries.erase(hit);
      cache.entries.push_back(found);
      return found;
    }
  }
  // Built outside the lock: construction solves the whole seed grid.
  auto made = std::make_shared<const Separation>(key);
  std::lock_guard lock(cache.mutex);
  cache.entries.push_back(made);
  // Adding E to A C D B drops A. A dropped separation lives on while a caller still holds it.
  if (cache.entries.size() > kSeparationCacheSize) cache.entries.pop_front();
  return made;
}

}  // namespace photodoc::color
