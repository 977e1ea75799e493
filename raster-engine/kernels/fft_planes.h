#pragma once

// Two-dimensional Fourier transforms of float planes and the convolution
// built on them. Real planes are rows x cols floats, rows back to back; a
// half spectrum is rows x (cols / 2 + 1) complex floats, column k holding
// frequency k of the row transform and row r frequency r of the column
// transform. Transforms run on the calling thread (FFTW, single precision;
// its planner is not thread-safe and runs under one process-wide mutex).
// Every function writes its error only when one is given, and writes no
// output before its checks pass.

#include <complex>
#include <cstddef>
#include <string>

namespace photodoc::fast {

using Complex = std::complex<float>;

// How a plane continues outside its bounds in a convolution.
enum class ConvolveEdge : int {
  zero = 0,   // outside values are 0
  clamp = 1,  // the nearest edge value
  wrap = 2,   // coordinates modulo the plane size
};

// The library the transforms run on.
const char* fft_backend_name();

// The transform length used for n samples: 1 for 0 and 1, n up to 6, else
// the smallest 2^a 3^b 5^c not below n (7 -> 8, 11 -> 12, 8001 -> 8100).
std::size_t fft_good_size(std::size_t n);

// Forward transform, unscaled. "fft: null buffer", "fft: empty size",
// "fft: plane too large" (rows x cols above 2^31), checked in that order.
bool fft2d_r2c(const float* plane, std::size_t rows, std::size_t cols, Complex* spectrum, std::string* error);

// Inverse transform into a rows x cols plane, times 1 / (rows x cols) when
// normalize is set. The spectrum is left unchanged.
bool fft2d_c2r(const Complex* spectrum, std::size_t rows, std::size_t cols, float* plane, bool normalize,
               std::string* error);

// The inverse transform that may overwrite `spectrum` (no copy is made):
// for callers that own a scratch spectrum.
bool fft2d_c2r_consuming(Complex* spectrum, std::size_t rows, std::size_t cols, float* plane, bool normalize,
                         std::string* error);

// result(i, j) = sum of kernel(kr, kc) * P(i + kr - krows / 2, j + kc - kcols / 2)
// with P the plane continued by `edge`; the kernel is applied as stored, not
// mirrored. The result may be the plane itself. A kernel more than twice
// the plane's height or width goes to direct_convolve. "fft: empty kernel"
// after the transform checks; "fft: out of memory" when the padded planes
// cannot be had.
bool fft_convolve(const float* plane, std::size_t rows, std::size_t cols, const float* kernel, std::size_t krows,
                  std::size_t kcols, ConvolveEdge edge, float* result, std::string* error);

// The same sum computed in the spatial domain, in double.
bool direct_convolve(const float* plane, std::size_t rows, std::size_t cols, const float* kernel, std::size_t krows,
                     std::size_t kcols, ConvolveEdge edge, float* result, std::string* error);

}  // namespace photodoc::fast
