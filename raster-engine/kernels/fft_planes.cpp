/*
 * Runs real two-dimensional transforms through FFTW and builds plane filtering on top of them.
 * Each transform checks its shape, takes a shared plan from a cache keyed by size, direction and
 * alignment, and executes it on the caller's arrays outside the planner lock. fft_convolve pads
 * the plane and the kernel to one size, multiplies their half spectra and transforms back, while
 * direct_convolve adds up the products sample by sample and also serves kernels that are very
 * large for the plane. Both convolutions write the result as their last step, which lets it share
 * memory with the input plane.
 */
#include "raster-engine/kernels/fft_planes.h"

#include <fftw3.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/kernels/kernel_bands.h"

namespace photodoc::fast {

namespace {

constexpr std::size_t kMaxSamples = std::size_t{1} << 31;

// FFTW's planner and plan destruction are not thread-safe; execution of a
// finished plan on new arrays is. Plans are kept by shape so that repeated
// transforms of one size plan once.
std::recursive_mutex& planner_mutex() {
  // Recursive because clearing the cache inside plan_for can destroy plans while the lock is held,
  // and PlanDeleter locks again on the same thread.
  static std::recursive_mutex mutex;
  return mutex;
}

// Takes the lock itself, since the last owner of a plan may let go on any thread, long after
// plan_for has returned.
struct PlanDeleter {
  void operator()(fftwf_plan_s* plan) const {
    std::lock_guard<std::recursive_mutex> lock(planner_mutex());
    fftwf_destroy_plan(plan);
  }
};
using SharedPlan = std::shared_ptr<fftwf_plan_s>;

// rows, cols, inverse, aligned
using PlanKey = std::tuple<std::size_t, std::size_t, bool, bool>;

// Returns a shared owner, which the caller must hold until execution ends, because another thread
// may empty the cache meanwhile. An empty pointer means that planning failed.
SharedPlan plan_for(std::size_t rows, std::size_t cols, bool inverse, bool aligned, float* real, Complex* spectrum) {
  std::lock_guard<std::recursive_mutex> lock(planner_mutex());
  // Constructed after the mutex, and therefore destroyed before it at exit, so the deleters still
  // find a live mutex.
  static std::map<PlanKey, SharedPlan> cache;
  const PlanKey key{rows, cols, inverse, aligned};
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  // A long session meets many sizes; plans still running stay alive through
  // their shared owners.
  if (cache.size() >= 48) cache.clear();
  // FFTW_ESTIMATE plans without touching the arrays, which matters because they already hold the
  // caller's data. A plan made without FFTW_UNALIGNED must run only on arrays aligned like those
  // it was planned for, hence the alignment flag in the key.
  const unsigned flags = FFTW_ESTIMATE | (aligned ? 0u : static_cast<unsigned>(FFTW_UNALIGNED));
  auto* complex = reinterpret_cast<fftwf_complex*>(spectrum);
  const int n0 = static_cast<int>(rows), n1 = static_cast<int>(cols);
  fftwf_plan plan = inverse ? fftwf_plan_dft_c2r_2d(n0, n1, complex, real, flags | FFTW_DESTROY_INPUT)
                            : fftwf_plan_dft_r2c_2d(n0, n1, real, complex, flags);
  // A failure is not cached, so the next call with this shape tries again.
  if (plan == nullptr) return {};
  SharedPlan shared(plan, PlanDeleter{});
  cache.emplace(key, shared);
  return shared;
}

bool aligned_pair(const void* a, const void* b) {
  return fftwf_alignment_of(const_cast<float*>(static_cast<const float*>(a))) == 0 &&
         fftwf_alignment_of(const_cast<float*>(static_cast<const float*>(b))) == 0;
}

bool check_shape(const void* a, const void* b, std::size_t rows, std::size_t cols, std::string* error) {
  if (a == nullptr || b == nullptr) return refuse(error, "fft: null buffer");
  if (rows == 0 || cols == 0) return refuse(error, "fft: empty size");
  // Dividing instead of multiplying avoids overflow in rows * cols; the zero test above has to
  // come first.
  if (rows > kMaxSamples / cols) return refuse(error, "fft: plane too large");
  // FFTW counts each axis in an int.
  if (rows > static_cast<std::size_t>(INT_MAX) || cols > static_cast<std::size_t>(INT_MAX))
    return refuse(error, "fft: plane too large");
  return true;
}

std::string plan_failure(std::size_t rows, std::size_t cols) {
  return "fft: could not plan a transform of " + std::to_string(rows) + " × " + std::to_string(cols);
}

// Scratch owned by one call, aligned for the library's vector code.
template <typename T>
struct FftBuffer {
  // Null after construction means that the allocation failed, so users test it before any access.
  // At least one element is requested, which keeps an empty size from looking like a failure.
  T* data = nullptr;
  explicit FftBuffer(std::size_t count) { data = static_cast<T*>(fftwf_malloc(sizeof(T) * std::max<std::size_t>(count, 1))); }
  ~FftBuffer() { fftwf_free(data); }
  FftBuffer(const FftBuffer&) = delete;
  FftBuffer& operator=(const FftBuffer&) = delete;
};

// The spectrum of real input is conjugate symmetric, so the remaining columns are implied: 8
// columns keep 5 and 7 keep 4.
std::size_t half_width(std::size_t cols) { return cols / 2 + 1; }

// The plain product; std::complex's operator* checks for infinities on every call.
inline Complex complex_product(Complex a, Complex b) {
  return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}

// Rows [first, last) of a plane of `rows` rows in bands on the pool.
void row_bands(std::size_t rows, std::size_t cols, int halo, const std::function<void(std::size_t, std::size_t)>& body) {
  if (rows == 0) return;
  // Sizes that do not fit the rect's 32-bit fields run as one band on the calling thread.
  if (rows > static_cast<std::size_t>(INT_MAX) || cols > static_cast<std::size_t>(INT_MAX)) {
    body(0, rows);
    return;
  }
  parallel_bands({0, 0, static_cast<std::int32_t>(rows), static_cast<std::int32_t>(cols)}, halo,
                 [&](const IRect& band) { body(static_cast<std::size_t>(band.top), static_cast<std::size_t>(band.bottom)); });
}

// Maps a coordinate to one inside 0..n-1, with n above 0. For the zero edge it sets *outside and
// returns 0, which is a placeholder: the caller must test the flag before reading.
std::int64_t edge_index(std::int64_t v, std::int64_t n, ConvolveEdge edge, bool* outside) {
  *outside = false;
  if (v >= 0 && v < n) return v;
  switch (edge) {
    case ConvolveEdge::clamp:
      return std::clamp<std::int64_t>(v, 0, n - 1);
    case ConvolveEdge::wrap: {
      // The remainder keeps the sign of v: with n = 5, -1 gives -1 and becomes 4, while 7 gives 2.
      const std::int64_t r = v % n;
      return r < 0 ? r + n : r;
    }
    default:
      *outside = true;
      return 0;
  }
}

bool check_convolve(const float* plane, std::size_t rows, std::size_t cols, const float* kernel, std::size_t krows,
                    std::size_t kcols, const float* result, std::string* error) {
  if (plane == nullptr || kernel == nullptr || result == nullptr) return refuse(error, "fft: null buffer");
  if (rows == 0 || cols == 0) return refuse(error, "fft: empty size");
  // Limits the plane only; fft_convolve checks the padded size separately once the kernel has been
  // added.
  if (rows > kMaxSamples / cols) return refuse(error, "fft: plane too large");
  if (krows == 0 || kcols == 0) return refuse(error, "fft: empty kernel");
  return true;
}

}  // namespace

const char* fft_backend_name() { return "fftw3f"; }

std::size_t fft_good_size(std::size_t n) {
  if (n <= 1) return 1;
  if (n <= 6) return n;
  std::size_t best = std::size_t{1} << 62;
  // Tries each product of powers of 5 and 3 below the best size so far and doubles it until it
  // reaches n. For n = 11, 1 grows to 16, 3 grows to 12 and 9 to 18, so 12 wins. Products at or
  // above the best cannot improve on it, which ends the loops.
  for (std::size_t f5 = 1; f5 < best; f5 *= 5) {
    for (std::size_t f35 = f5; f35 < best; f35 *= 3) {
      std::size_t v = f35;
      while (v < n) v *= 2;
      best = std::min(best, v);
      if (v == n) return n;
    }
  }
  return best;
}

bool fft2d_r2c(const float* plane, std::size_t rows, std::size_t cols, Complex* spectrum, std::string* error) {
  if (!check_shape(plane, spectrum, rows, cols, error)) return false;
  const bool aligned = aligned_pair(plane, spectrum);
  // The cast only satisfies FFTW's signature: an out-of-place forward transform preserves its
  // input.
  SharedPlan plan = plan_for(rows, cols, false, aligned, const_cast<float*>(plane), spectrum);
  if (!plan) return refuse(error, plan_failure(rows, cols));
  // Passes the arrays explicitly, because a cached plan may have been made with other buffers.
  fftwf_execute_dft_r2c(plan.get(), const_cast<float*>(plane), reinterpret_cast<fftwf_complex*>(spectrum));
  return true;
}

bool fft2d_c2r_consuming(Complex* spectrum, std::size_t rows, std::size_t cols, float* plane, bool normalize,
                         std::string* error) {
  if (!check_shape(spectrum, plane, rows, cols, error)) return false;
  const bool aligned = aligned_pair(plane, spectrum);
  SharedPlan plan = plan_for(rows, cols, true, aligned, plane, spectrum);
  if (!plan) return refuse(error, plan_failure(rows, cols));
  fftwf_execute_dft_c2r(plan.get(), reinterpret_cast<fftwf_complex*>(spectrum), plane);
  if (normalize) {
    // FFTW leaves both directions unscaled, so a round trip multiplies by rows * cols; a 4 x 8
    // plane needs 1/32. The product is formed in double to stay exact before the final rounding.
    const float scale = 1.0f / static_cast<float>(static_cast<double>(rows) * static_cast<double>(cols));
    row_bands(rows, cols, 0, [&](std::size_t first, std::size_t last) {
      float* p = plane + first * cols;
      const std::size_t n = (last - first) * cols;
      for (std::size_t i = 0; i < n; ++i) p[i] *= scale;
    });
  }
  return true;
}

bool fft2d_c2r(const Complex* spectrum, std::size_t rows, std::size_t cols, float* plane, bool normalize,
               std::string* error) {
  // Checked before the copy, since its size and the memcpy depend on valid dimensions and
  // pointers.
  if (!check_shape(spectrum, plane, rows, cols, error)) return false;
  // The library's inverse overwrites its input; the caller's spectrum stays.
  FftBuffer<Complex> copy(rows * half_width(cols));
  if (copy.data == nullptr) return refuse(error, "fft: out of memory");
  std::memcpy(copy.data, spectrum, sizeof(Complex) * rows * half_width(cols));
  return fft2d_c2r_consuming(copy.data, rows, cols, plane, normalize, error);
}

bool direct_convolve(const float* plane, std::size_t rows, std::size_t cols, const float* kernel, std::size_t krows,
                     std::size_t kcols, ConvolveEdge edge, float* result, std::string* error) {
  if (!check_convolve(plane, rows, cols, kernel, krows, kcols, result, error)) return false;
  // Later samples still read their neighbours from the plane, so sums go to scratch in case the
  // result is the plane itself.
  FftBuffer<float> scratch(rows * cols);
  if (scratch.data == nullptr) return refuse(error, "fft: out of memory");
  // The kernel's centre: index 1 for 3 entries and 2 for 4, so an even kernel reaches one sample
  // further back than forward.
  const std::int64_t cr = static_cast<std::int64_t>(krows / 2), cc = static_cast<std::int64_t>(kcols / 2);
  const std::int64_t R = static_cast<std::int64_t>(rows), C = static_cast<std::int64_t>(cols);
  row_bands(rows, cols, static_cast<int>(std::min<std::size_t>(krows, INT_MAX)), [&](std::size_t first, std::size_t last) {
    for (std::size_t i = first; i < last; ++i) {
      for (std::size_t j = 0; j < cols; ++j) {
        double sum = 0;
        for (std::size_t kr = 0; kr < krows; ++kr) {
          bool out_r = false;
          const std::int64_t r = edge_index(static_cast<std::int64_t>(i + kr) - cr, R, edge, &out_r);
          if (out_r) continue;
          const float* row = plane + r * C;
          const float* k = kernel + kr * kcols;
          for (std::size_t kc = 0; kc < kcols; ++kc) {
            // Besides saving work, this keeps an infinite or NaN sample under a zero weight from
            // spoiling the sum.
            if (k[kc] == 0.0f) continue;
            bool out_c = false;
            const std::int64_t c = edge_index(static_cast<std::int64_t>(j + kc) - cc, C, edge, &out_c);
            if (out_c) continue;
            // Accumulates in double with one rounding per step; the sum is narrowed to float once,
            // when stored.
            sum = std::fma(static_cast<double>(k[kc]), static_cast<double>(row[c]), sum);
          }
        }
        scratch.data[i * cols + j] = static_cast<float>(sum);
      }
    }
  });
  std::memcpy(result, scratch.data, sizeof(float) * rows * cols);
  return true;
}

bool fft_convolve(const float* plane, std::size_t rows, std::size_t cols, const float* kernel, std::size_t krows,
                  std::size_t kcols, ConvolveEdge edge, float* result, std::string* error) {
  if (!check_convolve(plane, rows, cols, kernel, krows, kcols, result, error)) return false;
  // With 4 rows, a kernel of 8 rows still goes through the transform and one of 9 does not.
  if (2 * rows < krows || 2 * cols < kcols)
    return direct_convolve(plane, rows, cols, kernel, krows, kcols, edge, result, error);
  // A product of spectra is a circular convolution, so the padded size must hold the plane plus
  // the kernel's reach or opposite edges would mix. 100 rows and 7 kernel rows need 106, which
  // becomes 108.
  const std::size_t R = fft_good_size(rows - 1 + krows), C = fft_good_size(cols - 1 + kcols);
  if (R == 0 || C == 0) return refuse(error, "fft: empty size");
  if (R > kMaxSamples / C) return refuse(error, "fft: plane too large");
  const std::size_t H = half_width(C);
  FftBuffer<float> a(R * C), k(R * C);
  FftBuffer<Complex> sa(R * H), sk(R * H);
  if (a.data == nullptr || k.data == nullptr || sa.data == nullptr || sk.data == nullptr)
    return refuse(error, "fft: out of memory");

  const std::int64_t cr = static_cast<std::int64_t>(krows / 2), cc = static_cast<std::int64_t>(kcols / 2);
  const std::int64_t PR = static_cast<std::int64_t>(rows), PC = static_cast<std::int64_t>(cols);
  const std::int64_t RR = static_cast<std::int64_t>(R), CC = static_cast<std::int64_t>(C);
  // The plane with its border on all four sides, arranged periodically.
  row_bands(R, C, 0, [&](std::size_t first, std::size_t last) {
    for (std::size_t i = first; i < last; ++i) {
      // The last cr rows stand for the rows above the plane, and rows past its end continue below
      // it. With R = 108 and cr = 3, i = 104 stays 104 while i = 105 becomes -3.
      const std::int64_t si = static_cast<std::int64_t>(i) < RR - cr ? static_cast<std::int64_t>(i) : static_cast<std::int64_t>(i) - RR;
      float* out = a.data + i * C;
      bool out_r = false;
      const std::int64_t r = edge_index(si, PR, edge, &out_r);
      if (out_r) {
        std::fill(out, out + C, 0.0f);
        continue;
      }
      const float* row = plane + r * PC;
      for (std::int64_t j = 0; j < CC; ++j) {
        const std::int64_t sj = j < CC - cc ? j : j - CC;
        bool out_c = false;
        const std::int64_t c = edge_index(sj, PC, edge, &out_c);
        out[j] = out_c ? 0.0f : row[c];
      }
    }
  });
  // fftwf_malloc does not clear memory, and the loop below writes only the non-zero weights.
  std::memset(k.data, 0, sizeof(float) * R * C);
  for (std::size_t kr = 0; kr < krows; ++kr) {
    for (std::size_t kc = 0; kc < kcols; ++kc) {
      const float w = kernel[kr * kcols + kc];
      if (w == 0.0f) continue;
      // Stores the kernel reversed around the origin, which cancels the mirroring of a convolution
      // and applies it as given. With cr = 3 and RR = 108, kernel row 0 goes to row 3 and row 6
      // goes to -3, which wraps to 105.
      std::int64_t r = (cr - static_cast<std::int64_t>(kr)) % RR, c = (cc - static_cast<std::int64_t>(kc)) % CC;
      if (r < 0) r += RR;
      if (c < 0) c += CC;
      k.data[r * CC + c] += w;
    }
  }
  if (!fft2d_r2c(a.data, R, C, sa.data, error) || !fft2d_r2c(k.data, R, C, sk.data, error)) return false;
  // Multiplying the stored half is enough, because the product keeps the symmetry that the inverse
  // relies on.
  row_bands(R, H, 0, [&](std::size_t first, std::size_t last) {
    for (std::size_t i = first * H; i < last * H; ++i) sa.data[i] = complex_product(sa.data[i], sk.data[i]);
  });
  // The inverse may destroy sa, which is not needed again, and reuses the padded plane as its
  // output. Normalising removes the factor R * C left by the unscaled transforms.
  if (!fft2d_c2r_consuming(sa.data, R, C, a.data, true, error)) return false;
  // Keeps the top-left rows x cols part, where sample (0, 0) of the plane was placed; the rest is
  // padding. The result is first written here, so earlier failures leave it untouched.
  row_bands(rows, cols, 0, [&](std::size_t first, std::size_t last) {
    for (std::size_t i = first; i < last; ++i) std::memcpy(result + i * cols, a.data + i * C, sizeof(float) * cols);
  });
  return true;
}

}  // namespace photodoc::fast
