// The FFT planes, Descreen, the deconvolution filters and Remove Object
// against outside references, through Debian's python3: numpy's rfft2,
// OpenCV's filter2D and inpaint (Telea and Navier-Stokes), scikit-image's
// Richardson-Lucy and Wiener deconvolutions, and ImageMagick's ordered
// halftone dither for a screened photograph. A missing tool skips its check
// with the reason; an installed one that fails is a failure.

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "raster-engine/kernels/deconvolution.h"
#include "raster-engine/kernels/descreen.h"
#include "raster-engine/kernels/fft_planes.h"
#include "raster-engine/kernels/inpaint.h"
#include "raster-engine/tests/kernel_test_planes.h"
#include "testing/photo_source.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace photodoc::fast {
namespace {

// Runs the kernels on small planes and has Python or ImageMagick judge or prepare the same data.
// The two sides meet in files without headers in the fixture's temporary folder: a test writes its
// input and the kernel's output there, then a script loads them, works out the reference and
// prints named figures that python() returns as a map. The shapes and sample types are therefore
// written twice, in C++ and in the script, and must be changed together. The tests mostly compare
// signal-to-noise ratios or largest differences with a limit, not exact bytes.
constexpr const char* kPython = "/usr/bin/python3";
// Some scripts below spell this side out as 160 instead of taking it from here, so a new value has
// to be carried into them.
constexpr int kSide = 160;

// The bytes go out as they lie in memory, with no size or type, so T must be trivially copyable
// and the reader has to name the matching numpy type.
template <typename T>
bool write_raw(const std::filesystem::path& path, const std::vector<T>& values) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(values.data()), static_cast<std::streamsize>(values.size() * sizeof(T)));
  return static_cast<bool>(out);
}

// The length alone decides the number of values, and bytes short of a whole T at the end are
// dropped. A file that cannot be opened gives an empty vector, so callers check the size before
// use.
template <typename T>
std::vector<T> read_raw(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<T> out(bytes.size() / sizeof(T));
  std::memcpy(out.data(), bytes.data(), out.size() * sizeof(T));
  return out;
}

// gtest builds a new fixture for each test, so the folder and the cached photograph are not shared
// between tests.
class EnhanceOutsideCheck : public ::testing::Test {
 protected:
  static bool has_python(const char* modules) {
    // The modules come as a comma list in a single import, so one that is missing makes the whole
    // check false.
    return std::filesystem::exists(kPython) &&
           korvi::testing::run_program({kPython, "-c", std::string("import ") + modules});
  }

  std::string path(const std::string& name) const { return (dir / name).string(); }

  // Runs `body` with `d` the working folder (ending in '/') and numpy as np;
  // every line it prints as "name value" comes back as a number.
  std::map<std::string, double> python(const std::string& body) const {
    const std::string program = "import sys, numpy as np\nd = sys.argv[1]\n" + body + "\n";
    std::string output, error;
    // Only an EXPECT, as a function that returns a value cannot use ASSERT. After a failed script
    // the map may lack names, so the tests check its size or count before calling at(), which
    // throws on an absent key.
    EXPECT_TRUE(korvi::testing::run_program_output({kPython, "-c", program, path("")}, &output, {}, &error)) << error;
    std::map<std::string, double> values;
    std::istringstream lines(output);
    std::string name, number;
    // Reads words in pairs, so a script must print exactly two per line: "rl 47.2" becomes
    // values["rl"] = 47.2. A name printed twice keeps its last value.
    while (lines >> name >> number) {
      double v = 0;
      // from_chars ignores the locale, so the decimal point is read the same everywhere. Text that
      // is no number leaves v at 0.
      std::from_chars(number.data(), number.data() + number.size(), v);
      values[name] = v;
    }
    return values;
  }

  // The grey photograph the checks share, kSide x kSide bytes.
  std::vector<std::uint8_t> photo() {
    if (photo_.empty()) {
      EXPECT_TRUE(korvi::testing::write_photo_ppm(dir / "photo.ppm", kSide, kSide));
      // OpenCV loads the channels as blue, green, red, hence the weight 0.114 on channel 0.
      // Dividing by 257 brings 16-bit samples to bytes: 65535 / 257 = 255. photo.raw stays in the
      // folder for later scripts.
      python("import cv2\n"
             "p = cv2.imread(d + 'photo.ppm', cv2.IMREAD_UNCHANGED).astype(np.float64)\n"
             "g = np.clip(np.round((0.114 * p[:, :, 0] + 0.587 * p[:, :, 1] + 0.299 * p[:, :, 2]) / 257), 0, 255)\n"
             "g.astype(np.uint8).tofile(d + 'photo.raw')\n");
      photo_ = read_raw<std::uint8_t>(dir / "photo.raw");
      EXPECT_EQ(photo_.size(), static_cast<std::size_t>(kSide) * kSide);
    }
    return photo_;
  }

  // Scaled to 0..1, which is why the deconvolution script takes 1 as the peak in its
  // signal-to-noise ratio.
  std::vector<float> photo_floats() {
    std::vector<float> f;
    for (std::uint8_t v : photo()) f.push_back(v / 255.0f);
    return f;
  }

  korvi::testing::TempDir dir;
  // Empty until photo() has made it; later calls in the same test return it without running Python
  // again.
  std::vector<std::uint8_t> photo_;
};

TEST_F(EnhanceOutsideCheck, transforms_and_convolutions_match_numpy_and_opencv) {
  if (!has_python("numpy, cv2")) GTEST_SKIP() << "Debian's python3 with numpy and OpenCV is not installed";
  const std::size_t rows = 45, cols = 62;
  std::vector<float> plane(rows * cols);
  for (std::size_t i = 0; i < plane.size(); ++i) plane[i] = testing::busy_sample(static_cast<int>(i / cols), static_cast<int>(i % cols)) / 255.0f;
  // A real transform keeps only half of the columns, the rest being their conjugates: 62 / 2 + 1 =
  // 32, the width the script reads.
  std::vector<Complex> spectrum(rows * (cols / 2 + 1));
  ASSERT_TRUE(fft2d_r2c(plane.data(), rows, cols, spectrum.data(), nullptr));
  ASSERT_TRUE(write_raw(dir / "plane.raw", plane));
  ASSERT_TRUE(write_raw(dir / "ours_spectrum.raw", spectrum));
  // An uneven kernel, so that mirroring and the anchor both show.
  const std::vector<float> kernel = {0.05f, 0.1f, 0.0f, 0.2f, 0.3f, 0.05f, -0.1f, 0.15f, 0.1f, 0.05f, 0.05f, 0.05f, 0.0f, 0.0f, 0.1f};
  ASSERT_TRUE(write_raw(dir / "kernel.raw", kernel));
  for (ConvolveEdge edge : {ConvolveEdge::zero, ConvolveEdge::clamp, ConvolveEdge::wrap}) {
    std::vector<float> out(plane.size());
    ASSERT_TRUE(fft_convolve(plane.data(), rows, cols, kernel.data(), 3, 5, edge, out.data(), nullptr));
    // The file is named after the enum's integer, and the script counts constant, edge and wrap
    // from 0. zero, clamp and wrap must therefore have the values 0, 1 and 2.
    ASSERT_TRUE(write_raw(dir / ("conv" + std::to_string(static_cast<int>(edge)) + ".raw"), out));
  }
  // The 3 x 5 kernel reaches one row and two columns to each side, so the plane is padded by that
  // much in the mode under test and the rim is cut off again after filtering. OpenCV's own border
  // setting then touches only what is cut. filter2D correlates, which holds fft_convolve to the
  // kernel as given, not mirrored. The spectrum's error is taken relative to the largest
  // coefficient.
  const auto v = python(
      "import cv2\n"
      "a = np.fromfile(d + 'plane.raw', np.float32).reshape(45, 62)\n"
      "s = np.fromfile(d + 'ours_spectrum.raw', np.complex64).reshape(45, 32)\n"
      "ref = np.fft.rfft2(a.astype(np.float64))\n"
      "print('spectrum', np.abs(s - ref).max() / np.abs(ref).max())\n"
      "k = np.fromfile(d + 'kernel.raw', np.float32).reshape(3, 5)\n"
      "for e, mode in enumerate(['constant', 'edge', 'wrap']):\n"
      "    p = np.pad(a, ((1, 1), (2, 2)), mode=mode)\n"
      "    r = cv2.filter2D(p, cv2.CV_32F, k, borderType=cv2.BORDER_CONSTANT)[1:-1, 2:-2]\n"
      "    o = np.fromfile(d + 'conv%d.raw' % e, np.float32).reshape(45, 62)\n"
      "    print('conv%d' % e, np.abs(o - r).max())\n");
  ASSERT_EQ(v.size(), 4u);
  EXPECT_LT(v.at("spectrum"), 1e-4);
  for (const char* k : {"conv0", "conv1", "conv2"}) EXPECT_LT(v.at(k), 1e-4) << k;
}

TEST_F(EnhanceOutsideCheck, deconvolutions_match_scikit_image) {
  if (!has_python("numpy, scipy, skimage.restoration")) GTEST_SKIP() << "Debian's python3 with scikit-image is not installed";
  const std::vector<float> sharp = photo_floats();
  Psf psf;
  ASSERT_TRUE(make_psf(kPsfGaussian, psf, nullptr, 1.5, 0));
  F24Conv blur;
  ASSERT_TRUE(blur.prepare(psf, kSide, kSide, false, nullptr));
  std::vector<float> blurred(sharp.size()), rl(sharp.size()), wiener(sharp.size());
  ASSERT_TRUE(blur.run(sharp.data(), blurred.data(), F24Op::convolve, nullptr));
  // The 30 iterations must equal num_iter in the script, since Richardson-Lucy is compared result
  // against result and each further step changes the picture.
  ASSERT_TRUE(rl_deconv_f32(blurred.data(), kSide, kSide, psf, 30, 0, 0, rl.data(), nullptr));
  ASSERT_TRUE(wiener_f32(blurred.data(), kSide, kSide, psf, wiener.data(), nullptr, 0.001));
  ASSERT_TRUE(write_raw(dir / "sharp.raw", sharp));
  ASSERT_TRUE(write_raw(dir / "blurred.raw", blurred));
  ASSERT_TRUE(write_raw(dir / "rl.raw", rl));
  ASSERT_TRUE(write_raw(dir / "wiener.raw", wiener));
  ASSERT_TRUE(write_raw(dir / "psf.raw", psf.kernel));
  // Passing a single 1 as reg replaces scikit-image's default Laplacian with a flat spectrum, so
  // the 0.001 acts as the same constant at every frequency. A rim of 24 pixels is left out,
  // leaving 112 x 112, because near the borders the outcome depends on how each side extends the
  // picture. The kernel is loaded as k x k from its height, so it has to be square.
  const auto v = python(
      "from skimage import restoration\n"
      "n = " + std::to_string(kSide) + "\nk = " + std::to_string(psf.height) + "\n"
      "load = lambda name: np.fromfile(d + name, np.float32).reshape(n, n).astype(np.float64)\n"
      "sharp, blurred, rl, wi = load('sharp.raw'), load('blurred.raw'), load('rl.raw'), load('wiener.raw')\n"
      "psf = np.fromfile(d + 'psf.raw', np.float32).reshape(k, k).astype(np.float64)\n"
      "inner = (slice(24, -24), slice(24, -24))\n"
      "psnr = lambda a, b: 10 * np.log10(1 / np.mean((a[inner] - b[inner]) ** 2))\n"
      "theirs = restoration.richardson_lucy(blurred, psf, num_iter=30, clip=False)\n"
      "print('rl', psnr(rl, theirs))\n"
      "w = restoration.wiener(blurred, psf, 0.001, reg=np.ones((1, 1)), clip=False)\n"
      "print('wiener_ours', psnr(wi, sharp))\n"
      "print('wiener_theirs', psnr(w, sharp))\n");
  ASSERT_EQ(v.size(), 3u);
  // With a peak of 1, 40 dB means a root mean square difference of 0.01 between the two results.
  EXPECT_GE(v.at("rl"), 40.0);
  // Both Wiener results are measured against the sharp original, so ours may differ from the
  // reference as long as it restores at most 0.5 dB less.
  EXPECT_GE(v.at("wiener_ours"), v.at("wiener_theirs") - 0.5);
}

TEST_F(EnhanceOutsideCheck, blur_estimation_finds_an_opencv_gaussian_blur) {
  if (!has_python("numpy, cv2")) GTEST_SKIP() << "Debian's python3 with OpenCV is not installed";
  // Flat shapes with sharp edges: the sparse gradients the estimator looks for.
  python(
      "import cv2\n"
      "rng = np.random.default_rng(7)\n"
      "a = np.full((320, 320), 90, np.float32)\n"
      "for i in range(160):\n"
      "    x, y, r = rng.integers(0, 320, 2).tolist() + [int(rng.integers(4, 20))]\n"
      "    v = float(rng.integers(20, 235))\n"
      "    if i % 2: cv2.circle(a, (x, y), r, v, -1)\n"
      "    else: cv2.rectangle(a, (x, y), (x + r, y + r // 2 + 3), v, -1)\n"
      "g = cv2.getGaussianKernel(25, 3.0)\n"
      "cv2.filter2D(a, -1, g @ g.T, borderType=cv2.BORDER_REFLECT).round().clip(0, 255).astype(np.uint8).tofile(d + 'gauss.raw')\n");
  // size is the sigma given to getGaussianKernel above, 3.0. Its 25 taps reach 12 pixels to each
  // side, four sigmas, so hardly anything of the bell is cut off.
  struct Case {
    const char* file;
    int kind;
    double size, angle;
  } cases[] = {{"gauss.raw", kPsfGaussian, 3, 0}};
  for (const Case& c : cases) {
    std::vector<std::uint8_t> picture = read_raw<std::uint8_t>(dir / c.file);
    // The script's result is not looked at, so this is also where a drawing that was never written
    // shows.
    ASSERT_EQ(picture.size(), 320u * 320u);
    const View8 view{picture.data(), 320, 320, 320};
    PsfEstimate e;
    ASSERT_TRUE(estimate_psf(view, {0, 0, 320, 320}, -1, e, nullptr, 10));
    EXPECT_EQ(e.kind, c.kind) << c.file << " size " << e.size << " angle " << e.angle;
    // For the Gaussian a sigma from 2.5 to 3.5 passes.
    EXPECT_NEAR(e.size, c.size, c.kind == kPsfGaussian ? 0.5 : 1.0) << c.file;
    if (c.kind == kPsfMotion) {
      const double off = std::fmod(std::fabs(e.angle - c.angle), 180.0);
      EXPECT_LE(std::min(off, 180 - off), 10.0) << e.angle;
    }
  }
}

TEST_F(EnhanceOutsideCheck, a_halftoned_photograph_loses_its_screen_peaks) {
  if (!std::filesystem::exists("/usr/bin/convert")) GTEST_SKIP() << "ImageMagick's convert is not installed";
  if (!has_python("numpy")) GTEST_SKIP() << "Debian's python3 with numpy is not installed";
  const std::vector<std::uint8_t> grey = photo();
  ASSERT_TRUE(write_raw(dir / "grey.gray", grey));
  const std::string size = std::to_string(kSide) + "x" + std::to_string(kSide);
  // Raw grey data carries no header, so the size and depth have to be told to convert. The depth
  // is repeated for the output to get one byte per pixel back, which the size check below relies
  // on.
  ASSERT_TRUE(korvi::testing::run_program({"/usr/bin/convert", "-size", size, "-depth", "8", "gray:" + path("grey.gray"),
                                           "-ordered-dither", "h8x8a", "-depth", "8", "gray:" + path("screened.gray")}));
  std::vector<std::uint8_t> screened = read_raw<std::uint8_t>(dir / "screened.gray");
  ASSERT_EQ(screened.size(), grey.size());
  std::vector<std::uint8_t> out(screened.size());
  std::vector<DescreenPeak> peaks;
  DescreenOptions automatic;
  ASSERT_TRUE(descreen_u8({screened.data(), kSide, kSide, kSide}, {out.data(), kSide, kSide, kSide},
                          {0, 0, kSide, kSide}, automatic, &peaks, nullptr));
  // Without peaks the script would sum nothing and take the logarithm of 0, so the test has to
  // stop here.
  ASSERT_FALSE(peaks.empty());
  ASSERT_TRUE(write_raw(dir / "descreened.gray", out));
  std::vector<float> where;
  // Stored as fx, fy pairs, which the script regains with reshape(-1, 2). They are cycles per
  // pixel: 0.125 falls on column 0.125 * 160 = 20, and a row frequency of -0.125 wraps to row 140.
  // The script visits both signs of fy, because rfft2 keeps only one of each conjugate pair. Cells
  // met twice count twice in both sums.
  for (const DescreenPeak& p : peaks) where.insert(where.end(), {p.fx, p.fy});
  ASSERT_TRUE(write_raw(dir / "peaks.raw", where));
  // Energy at the screen's peaks (a 3 x 3 neighbourhood each) before and after.
  const auto v = python(
      "n = 160\n"
      "before = np.abs(np.fft.rfft2(np.fromfile(d + 'screened.gray', np.uint8).reshape(n, n).astype(float)))\n"
      "after = np.abs(np.fft.rfft2(np.fromfile(d + 'descreened.gray', np.uint8).reshape(n, n).astype(float)))\n"
      "e0 = e1 = 0.0\n"
      "for fx, fy in np.fromfile(d + 'peaks.raw', np.float32).reshape(-1, 2):\n"
      "    for py in (fy, -fy):\n"
      "        r, c = int(round(py * n)) % n, int(round(fx * n))\n"
      "        for dr in (-1, 0, 1):\n"
      "            for dc in (-1, 0, 1):\n"
      "                if 0 <= c + dc <= n // 2:\n"
      "                    e0 += before[(r + dr) % n, c + dc] ** 2\n"
      "                    e1 += after[(r + dr) % n, c + dc] ** 2\n"
      "print('loss', 10 * np.log10(e0 / max(e1, 1e-12)))\n");
  ASSERT_EQ(v.count("loss"), 1u);
  // 20 dB means that at most a hundredth of the energy around the peaks is left.
  EXPECT_GE(v.at("loss"), 20.0);
}

TEST_F(EnhanceOutsideCheck, remove_object_fills_like_opencv_inpaint) {
  if (!has_python("numpy, cv2")) GTEST_SKIP() << "Debian's python3 with OpenCV is not installed";
  // Called for the photo.raw it leaves in the folder, which the next script reads; the returned
  // bytes are not needed.
  photo();
  python("import cv2\n"
         "a = np.fromfile(d + 'photo.raw', np.uint8).reshape(160, 160)\n"
         "cv2.GaussianBlur(a, (0, 0), 1.0).tofile(d + 'soft.raw')\n");
  std::vector<std::uint8_t> picture = read_raw<std::uint8_t>(dir / "soft.raw");
  ASSERT_EQ(picture.size(), static_cast<std::size_t>(kSide) * kSide);
  std::vector<std::uint8_t> mask(picture.size(), 0);
  // The hole covers rows 60 to 83 and columns 70 to 99, 720 pixels well inside the picture, so
  // there are known pixels on all four sides.
  for (int y = 60; y < 84; ++y)
    for (int x = 70; x < 100; ++x) mask[static_cast<std::size_t>(y) * kSide + x] = 255;
  ASSERT_TRUE(write_raw(dir / "mask.raw", mask));
  // The number goes into the file name, and the limits below pair ours1 with Telea and ours2 with
  // Navier-Stokes.
  for (int method : {1, 2}) {
    std::vector<std::uint8_t> out(picture.size());
    const View8 s{picture.data(), kSide, kSide, kSide}, d{out.data(), kSide, kSide, kSide};
    ASSERT_TRUE(inpaint(&s, &d, 1, {0, 0, kSide, kSide}, mask.data(), kSide, method, 9, 5, 64, nullptr, nullptr));
    ASSERT_TRUE(write_raw(dir / ("ours" + std::to_string(method) + ".raw"), out));
  }
  // The error is averaged over the hole alone, as the known pixels around it would only dilute it.
  // The bytes become floats before the subtraction, which would otherwise wrap below 0, and the
  // 1e-9 keeps a perfect fill from dividing by zero.
  const auto v = python(
      "import cv2\n"
      "n = 160\n"
      "a = np.fromfile(d + 'soft.raw', np.uint8).reshape(n, n)\n"
      "m = np.fromfile(d + 'mask.raw', np.uint8).reshape(n, n)\n"
      "hole = m > 0\n"
      "psnr = lambda b: 10 * np.log10(255.0 ** 2 / max(np.mean((b[hole].astype(float) - a[hole]) ** 2), 1e-9))\n"
      "print('telea', psnr(cv2.inpaint(a, m, 5, cv2.INPAINT_TELEA)))\n"
      "print('ns', psnr(cv2.inpaint(a, m, 5, cv2.INPAINT_NS)))\n"
      "for k in (1, 2):\n"
      "    print('ours%d' % k, psnr(np.fromfile(d + 'ours%d.raw' % k, np.uint8).reshape(n, n)))\n");
  ASSERT_EQ(v.size(), 4u);
  // One decibel of slack lets the root mean square error be about 12 percent larger than OpenCV's.
  EXPECT_GE(v.at("ours1"), v.at("telea") - 1.0) << v.at("ours1") << " vs " << v.at("telea");
  EXPECT_GE(v.at("ours2"), v.at("ns") - 1.0) << v.at("ours2") << " vs " << v.at("ns");
}

}  // namespace
}  // namespace photodoc::fast
