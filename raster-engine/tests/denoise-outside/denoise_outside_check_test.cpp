// Denoise, its noise estimate and DCT, Reduce JPEG Artifacts and Oil Paint
// against outside references, on scikit-image's astronaut photograph:
// scikit-image's non-local means (fast mode) and noise estimate, OpenCV's
// coloured non-local means and oil painting, scipy's orthonormal DCT,
// ImageMagick's quality-10 JPEG (with GEGL's denoise-dct beside ours when
// the gegl tool is there) and GIMP's Oilify. The peers' pictures are made
// once per run. A missing tool skips its check with the reason; an
// installed one that fails is a failure.

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "raster-engine/filters/denoise_planes.h"
#include "raster-engine/filters/haar_wavelet.h"
#include "raster-engine/filters/jpeg_artifacts.h"
#include "raster-engine/filters/oil_paint.h"
#include "testing/programs.h"
#include "testing/shared_fixtures.h"
#include "testing/temp_dir.h"

namespace photodoc::fast {
namespace {

constexpr const char* kPython = "/usr/bin/python3";
constexpr int kSide = 512;  // the astronaut is 512 x 512 RGB

// A file that cannot be opened gives an empty vector and no error, which is why the tests check
// sizes before they use the bytes.
std::vector<std::uint8_t> read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes the values as they lie in memory, without a header; numpy reads them back with fromfile,
// which has to name the same type.
template <typename T>
bool write_raw(const std::filesystem::path& path, const std::vector<T>& values) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(values.data()), static_cast<std::streamsize>(values.size() * sizeof(T)));
  return static_cast<bool>(out);
}

// Reads pairs of words separated by any white space. A word that is not a number is stored as 0, a
// repeated name keeps its last value, and a name without a value at the end is dropped.
std::map<std::string, double> numbers_of(const std::string& text) {
  std::map<std::string, double> values;
  std::istringstream lines(text);
  std::string name, number;
  while (lines >> name >> number) {
    double v = 0;
    // from_chars ignores the locale, so the decimal point Python prints is always understood.
    std::from_chars(number.data(), number.data() + number.size(), v);
    values[name] = v;
  }
  return values;
}

// Takes a comma-separated list and tries one import of all of it, so a single missing module makes
// the answer false and the test skips.
bool has_python(const char* modules) {
  return std::filesystem::exists(kPython) && korvi::testing::run_program({kPython, "-c", std::string("import ") + modules});
}

// Runs a python body with d the folder (ending in '/') and numpy as np;
// lines printed as "name value" come back as numbers.
std::map<std::string, double> python(const std::filesystem::path& dir, const std::string& body) {
  // Adding the line break here lets a body end without one. The folder is passed as an argument,
  // and joining it with an empty name gives the closing slash that lets scripts write d + 'name'.
  const std::string program = "import sys, numpy as np\nd = sys.argv[1]\n" + body + "\n";
  std::string output, error;
  // EXPECT and not ASSERT, since ASSERT cannot be used in a function that returns a value. After a
  // failure the caller goes on with whatever was printed, possibly an empty map.
  EXPECT_TRUE(korvi::testing::run_program_output({kPython, "-c", program, (dir / "").string()}, &output, {}, &error))
      << error;
  return numbers_of(output);
}

// The peers' pictures, made once per run: the photograph, its noisy copy
// (sigma 10 of 255, seed 1) and the two non-local means of it, the grey
// photograph with the same noise and scikit-image's means of it, the grey
// photograph at JPEG quality 10 decoded, and OpenCV's oil painting.
const char* kPeerScript =
    "import cv2, subprocess\n"
    "from skimage import data, restoration, color\n"
    "a = data.astronaut()\n"
    "a.tofile(d + 'clean.rgb')\n"
    "rng = np.random.default_rng(1)\n"
    "noisy = np.clip(np.round(a + rng.normal(0, 10, a.shape)), 0, 255).astype(np.uint8)\n"
    "noisy.tofile(d + 'noisy.rgb')\n"
    "f = noisy.astype(np.float64) / 255\n"
    "s = np.mean(restoration.estimate_sigma(f, channel_axis=-1))\n"
    "sk = restoration.denoise_nl_means(f, h=0.8 * s, sigma=s, fast_mode=True, patch_size=5, patch_distance=6, channel_axis=-1)\n"
    "np.clip(np.round(sk * 255), 0, 255).astype(np.uint8).tofile(d + 'skimage_nlm.rgb')\n"
    "cv2.fastNlMeansDenoisingColored(noisy, None, 10, 10, 7, 21).tofile(d + 'opencv_nlm.rgb')\n"
    "g = np.round(color.rgb2gray(a) * 255).astype(np.uint8)\n"
    "g.tofile(d + 'gray.raw')\n"
    "gn = np.clip(np.round(g + np.random.default_rng(1).normal(0, 10, g.shape)), 0, 255).astype(np.uint8)\n"
    "gn.tofile(d + 'gray_noisy.raw')\n"
    "gs = restoration.denoise_nl_means(gn / 255.0, h=0.8 * 10 / 255, sigma=10 / 255, fast_mode=True, patch_size=5, patch_distance=6)\n"
    "np.clip(np.round(gs * 255), 0, 255).astype(np.uint8).tofile(d + 'skimage_nlm_gray.raw')\n"
    "cv2.imwrite(d + 'gray.pgm', g)\n"
    "subprocess.run(['convert', d + 'gray.pgm', '-quality', '10', d + 'q10.jpg'], check=True)\n"
    "cv2.imread(d + 'q10.jpg', cv2.IMREAD_GRAYSCALE).tofile(d + 'q10.raw')\n"
    "cv2.imwrite(d + 'clean.png', a[:, :, ::-1])\n"
    "cv2.xphoto.oilPainting(a[:, :, ::-1].copy(), 2, 1)[:, :, ::-1].copy().tofile(d + 'opencv_oil.rgb')\n"
    "open(d + 'made', 'w').write('ok')\n";

// Gives each test access to the shared pictures of the peers and a temporary folder of its own.
// Files a test writes go to its own folder, so the shared pictures stay the same for the other
// tests.
class DenoiseOutsideCheck : public ::testing::Test {
 protected:
  // Returns the folder with the pictures, or an empty path with the reason in why. Tests call it
  // only after has_python, so that a missing module skips the test while a script that breaks
  // fails it.
  static std::filesystem::path peers(std::string* why) {
    const std::filesystem::path dir = korvi::testing::shared_fixture_folder("denoise-peers", kPeerScript);
    // The first caller runs the script and later ones find its result. The callback reports
    // failure through a string and not through an EXPECT, so each test can print the reason
    // itself.
    const bool made = korvi::testing::make_fixture_once(dir, "pictures", [&](std::string* failure) {
      std::string output, error;
      // The same opening lines as in python(), because the script relies on np and d being
      // defined.
      const std::string program = std::string("import sys, numpy as np\nd = sys.argv[1]\n") + kPeerScript;
      if (!korvi::testing::run_program_output({kPython, "-c", program, (dir / "").string()}, &output, {}, &error)) {
        *failure = "the python peers failed: " + error;
        return false;
      }
      return true;
    }, why);
    return made ? dir : std::filesystem::path();
  }

  korvi::testing::TempDir dir;
};

// Planes of interleaved RGB.
std::vector<std::vector<std::uint8_t>> planes_of(const std::vector<std::uint8_t>& rgb) {
  // Each plane holds a third of the bytes; pixel i takes bytes 3i, 3i + 1 and 3i + 2.
  std::vector<std::vector<std::uint8_t>> p(3, std::vector<std::uint8_t>(rgb.size() / 3));
  for (std::size_t i = 0; i < rgb.size() / 3; ++i)
    for (int c = 0; c < 3; ++c) p[static_cast<std::size_t>(c)][i] = rgb[i * 3 + static_cast<std::size_t>(c)];
  return p;
}

// Peak signal-to-noise ratio in decibels, higher for closer pictures. A mean squared error of 100,
// as noise of sigma 10 gives, comes to 10 * log10(65025 / 100), about 28.1 dB. Equal pictures give
// infinity. b must be at least as long as a, and a must not be empty.
double psnr(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  double s = 0;
  for (std::size_t i = 0; i < a.size(); ++i) s += std::pow(static_cast<double>(a[i]) - b[i], 2);
  return 10 * std::log10(255.0 * 255.0 / (s / static_cast<double>(a.size())));
}

// Mean step across the 8-pixel block borders over the mean step inside
// the blocks, minus 1: 0 for a picture without block edges.
double blockiness(const std::vector<std::uint8_t>& g, int side) {
  // Steps across borders and steps inside blocks are summed and counted separately, since there
  // are far fewer borders: a line of 512 pixels has 63 steps across a border and 448 inside. The
  // picture must be wider than one block and must not be flat, or a division by zero follows.
  double border = 0, inside = 0;
  long nb = 0, ni = 0;
  for (int y = 0; y < side; ++y)
    for (int x = 1; x < side; ++x) {
      const double h = std::fabs(static_cast<double>(g[static_cast<std::size_t>(y) * side + x]) - g[static_cast<std::size_t>(y) * side + x - 1]);
      // The same two counters with their roles swapped: x is now the row and y the column, so one
      // pass covers vertical steps as well.
      const double v = std::fabs(static_cast<double>(g[static_cast<std::size_t>(x) * side + y]) - g[static_cast<std::size_t>(x - 1) * side + y]);
      // x is the right-hand pixel of the pair, so the step from 7 to 8 is the first one across a
      // border.
      if (x % 8 == 0) {
        border += h + v;
        nb += 2;
      } else {
        inside += h + v;
        ni += 2;
      }
    }
  return (border / nb) / (inside / ni) - 1;
}

// The reverse of planes_of; the length is taken from the first plane, and the others must match
// it.
std::vector<std::uint8_t> interleave(const std::vector<std::vector<std::uint8_t>>& p) {
  std::vector<std::uint8_t> out(p[0].size() * 3);
  for (std::size_t i = 0; i < p[0].size(); ++i)
    for (int c = 0; c < 3; ++c) out[i * 3 + static_cast<std::size_t>(c)] = p[static_cast<std::size_t>(c)][i];
  return out;
}

// Splits the picture into planes, denoises the three together and joins them again. The views are
// fixed at kSide by kSide, so the input must have exactly that size.
std::vector<std::uint8_t> denoise_rgb(const std::vector<std::uint8_t>& rgb, double strength, double preserve,
                                      double colour) {
  auto src = planes_of(rgb);
  // Copying the source gives the output its size; its contents are meant to be overwritten.
  auto dst = src;
  View8 s[3], d[3];
  for (int c = 0; c < 3; ++c) {
    s[c] = {src[static_cast<std::size_t>(c)].data(), kSide, kSide, kSide};
    d[c] = {dst[static_cast<std::size_t>(c)].data(), kSide, kSide, kSide};
  }
  std::string error;
  // The last four numbers are strength, preserved detail, colour strength and sharpening;
  // sharpening stays off, as it would raise the noise being measured.
  EXPECT_TRUE(denoise_planes_u8(s, d, 3, {0, 0, kSide, kSide}, kDenoiseRgb, false, &error, strength, preserve, colour, 0))
      << error;
  return interleave(dst);
}

// Settings for noise of this level: the default strength, no detail
// given back, no sharpening.
constexpr double kStrength = 5, kColour = 60;

TEST_F(DenoiseOutsideCheck, denoise_comes_within_half_a_decibel_of_the_non_local_means_of_both_peers) {
  if (!has_python("numpy, cv2, skimage.restoration")) GTEST_SKIP() << "Debian's python3 with OpenCV and scikit-image is not installed";
  std::string why;
  const std::filesystem::path peer = peers(&why);
  // From here on the modules are known to be there, so missing pictures count as a failure and not
  // as a skip.
  ASSERT_FALSE(peer.empty()) << why;
  // The grey photograph: the luminance road against scikit-image.
  const std::vector<std::uint8_t> grey = read_bytes(peer / "gray.raw"), grey_noisy = read_bytes(peer / "gray_noisy.raw");
  ASSERT_EQ(grey_noisy.size(), static_cast<std::size_t>(kSide) * kSide);
  std::vector<std::uint8_t> grey_ours(grey.size());
  std::string error;
  // View8 holds a pointer to writable samples, hence the const_cast on an input meant only for
  // reading. Colour strength is 0 because there is only one plane.
  ASSERT_TRUE(denoise_u8({const_cast<std::uint8_t*>(grey_noisy.data()), kSide, kSide, kSide},
                         {grey_ours.data(), kSide, kSide, kSide}, {0, 0, kSide, kSide}, false, &error, kStrength, 0, 0, 0))
      << error;
  // Both results are measured against the clean photograph and not against each other, so the two
  // methods may differ in detail as long as they remove noise equally well.
  const double grey_skimage = psnr(grey, read_bytes(peer / "skimage_nlm_gray.raw"));
  // The colour photograph: luma and chroma against OpenCV's coloured means.
  const std::vector<std::uint8_t> clean = read_bytes(peer / "clean.rgb"), noisy = read_bytes(peer / "noisy.rgb");
  ASSERT_EQ(clean.size(), static_cast<std::size_t>(kSide) * kSide * 3);
  const double ours = psnr(clean, denoise_rgb(noisy, kStrength, 0, kColour));
  const double opencv = psnr(clean, read_bytes(peer / "opencv_nlm.rgb"));
  const double skimage = psnr(clean, read_bytes(peer / "skimage_nlm.rgb"));
  std::cout << "grey PSNR: noisy " << psnr(grey, grey_noisy) << " dB, Korvi " << psnr(grey, grey_ours)
            << " dB, scikit-image " << grey_skimage << " dB\ncolour PSNR: noisy " << psnr(clean, noisy)
            << " dB, Korvi " << ours << " dB, OpenCV " << opencv << " dB, scikit-image (joint RGB patches) "
            << skimage << " dB\n";
  // Half a decibel less means about 12 percent more mean squared error. Doing better than the peer
  // is not limited.
  EXPECT_GE(psnr(grey, grey_ours), grey_skimage - 0.5);
  // Only OpenCV sets a bound for colour, since it also treats luma and chroma apart. The
  // scikit-image result, which compares patches over all three channels jointly, is printed for
  // information.
  EXPECT_GE(ours, opencv - 0.5);
}

TEST_F(DenoiseOutsideCheck, noise_estimates_and_the_dct_match_scikit_image_and_scipy) {
  if (!has_python("numpy, scipy.fft, skimage.restoration")) GTEST_SKIP() << "Debian's python3 with scikit-image is not installed";
  std::string why;
  const std::filesystem::path peer = peers(&why);
  ASSERT_FALSE(peer.empty()) << why;
  // Six blocks of 8 by 8 floats, one after the other, as both dct8x8_forward and the reshape in
  // Python expect.
  std::vector<float> blocks(64 * 6), ours(64 * 6);
  // The sine is moved into the range 0 to 1, like the picture samples further down, and its step
  // does not repeat from block to block.
  for (std::size_t i = 0; i < blocks.size(); ++i) blocks[i] = static_cast<float>(std::sin(i * 0.731) * 0.5 + 0.5);
  for (int b = 0; b < 6; ++b) dct8x8_forward(blocks.data() + 64 * b, ours.data() + 64 * b);
  ASSERT_TRUE(write_raw(dir / "blocks.raw", blocks));
  ASSERT_TRUE(write_raw(dir / "ours_dct.raw", ours));
  // One script does both jobs: it compares the transforms in double precision and prints the
  // largest difference, then writes four noisy copies of the grey photograph with its own sigma
  // estimates. The noise is neither clipped nor rounded to bytes, which would change its spread.
  const auto v = python(dir.path(),
                        "from scipy import fft\nfrom skimage import restoration\n"
                        "b = np.fromfile(d + 'blocks.raw', np.float32).reshape(6, 8, 8).astype(np.float64)\n"
                        "o = np.fromfile(d + 'ours_dct.raw', np.float32).reshape(6, 8, 8)\n"
                        "print('dct', max(np.abs(fft.dctn(b[i], norm='ortho') - o[i]).max() for i in range(6)))\n"
                        "g = np.fromfile('" + (peer / "gray.raw").string() + "', np.uint8).reshape(512, 512) / 255.0\n"
                        "rng = np.random.default_rng(4)\n"
                        "for s in (2, 5, 10, 20):\n"
                        "    n = (g + rng.normal(0, s / 255.0, g.shape)).astype(np.float32)\n"
                        "    n.tofile(d + 'noisy%d.raw' % s)\n"
                        "    print('sigma%d' % s, restoration.estimate_sigma(n.astype(np.float64)))\n");
  // python() does not stop the test when the script fails, so this does, before at() throws on a
  // missing name.
  ASSERT_EQ(v.count("dct"), 1u);
  EXPECT_LT(v.at("dct"), 1e-6);
  for (int s : {2, 5, 10, 20}) {
    const std::vector<std::uint8_t> bytes = read_bytes(dir / ("noisy" + std::to_string(s) + ".raw"));
    // The script saved 32-bit floats, four bytes to a sample.
    ASSERT_EQ(bytes.size(), static_cast<std::size_t>(kSide) * kSide * 4);
    std::vector<float> plane(bytes.size() / 4);
    // Copying into a float vector avoids reading floats through a byte buffer.
    std::memcpy(plane.data(), bytes.data(), bytes.size());
    const float found = estimate_noise_sigma(ConstPlaneF(plane.data(), kSide, kSide, kSide));
    const double theirs = v.at("sigma" + std::to_string(s));
    // Both estimates are on the 0 to 1 scale, and the margin grows with the noise: for s = 10 the
    // sigma is near 0.039 and the margin near 0.004.
    EXPECT_NEAR(found, theirs, 0.1 * theirs) << "sigma " << s;
  }
}

TEST_F(DenoiseOutsideCheck, reduce_jpeg_artifacts_cleans_imagemagick_quality_10) {
  if (!has_python("numpy, cv2, skimage") || !korvi::testing::program_on_path("convert"))
    GTEST_SKIP() << "Debian's python3 with OpenCV and scikit-image, or ImageMagick, is not installed";
  std::string why;
  const std::filesystem::path peer = peers(&why);
  ASSERT_FALSE(peer.empty()) << why;
  const std::vector<std::uint8_t> clean = read_bytes(peer / "gray.raw");
  std::vector<std::uint8_t> jpeg = read_bytes(peer / "q10.raw"), ours(jpeg.size());
  ASSERT_EQ(jpeg.size(), static_cast<std::size_t>(kSide) * kSide);
  std::string error;
  ASSERT_TRUE(reduce_jpeg_artifacts_u8({jpeg.data(), kSide, kSide, kSide}, {ours.data(), kSide, kSide, kSide},
                                       {0, 0, kSide, kSide}, 8, &error, 100, 100))
      << error;
  // Decibels gained over the untouched JPEG. Measuring against the clean photograph means that
  // plain smoothing does not count as an improvement.
  const double gain = psnr(clean, ours) - psnr(clean, jpeg);
  // Below 1 when block edges have become weaker. It is meaningful only while the JPEG itself shows
  // block edges.
  const double steps = blockiness(ours, kSide) / blockiness(jpeg, kSide);
  std::cout << "JPEG q10 " << psnr(clean, jpeg) << " dB, blockiness " << blockiness(jpeg, kSide) << "; Korvi "
            << psnr(clean, ours) << " dB, blockiness " << blockiness(ours, kSide);
  const std::filesystem::path gegl = "/usr/bin/gegl";
  // GEGL's figures are only printed and set no bound, so the test gives the same verdict without
  // the tool. Once it is installed, though, it has to run and deliver a picture.
  if (std::filesystem::exists(gegl)) {
    ASSERT_TRUE(korvi::testing::run_program({gegl.string(), (peer / "q10.jpg").string(), "-o",
                                             (dir / "gegl.png").string(), "--", "gegl:denoise-dct"}, {}, &error))
        << error;
    // Python decodes the PNG to bare grey bytes, since the helpers here only read raw files.
    python(dir.path(), "import cv2\ncv2.imread(d + 'gegl.png', cv2.IMREAD_GRAYSCALE).tofile(d + 'gegl.raw')\n");
    const std::vector<std::uint8_t> theirs = read_bytes(dir / "gegl.raw");
    ASSERT_EQ(theirs.size(), jpeg.size());
    std::cout << "; GEGL denoise-dct " << psnr(clean, theirs) << " dB, blockiness " << blockiness(theirs, kSide);
  }
  std::cout << "\n";
  // The two bounds work together: a strong blur would remove the block edges but lose detail and
  // so decibels, while a timid filter could gain a little and leave the edges standing.
  EXPECT_GE(gain, 0.3);
  EXPECT_LE(steps, 0.7);
}

TEST_F(DenoiseOutsideCheck, oil_paint_without_lighting_resembles_gimp_and_opencv) {
  if (!has_python("numpy, cv2, skimage.metrics")) GTEST_SKIP() << "Debian's python3 with OpenCV and scikit-image is not installed";
  std::string why;
  const std::filesystem::path peer = peers(&why);
  ASSERT_FALSE(peer.empty()) << why;
  // Oil Paint gets the clean photograph, the same input the peers painted from.
  auto src = planes_of(read_bytes(peer / "clean.rgb"));
  auto dst = src;
  View8 s[3], d[3];
  for (int c = 0; c < 3; ++c) {
    s[c] = {src[static_cast<std::size_t>(c)].data(), kSide, kSide, kSide};
    d[c] = {dst[static_cast<std::size_t>(c)].data(), kSide, kSide, kSide};
  }
  // The defaults: radius 5, lighting off. A sector's mean lies 4r / 3 pi,
  // about 2 pixels, from the pixel: the peers' mode filters of a 5 x 5
  // window (radius 2) smooth as far.
  OilPaintOptions o;
  std::string error;
  o = OilPaintOptions{};
  ASSERT_TRUE(oil_paint_planes(s, d, 3, {0, 0, kSide, kSide}, o, StylizeSpace::Rgb, &error)) << error;
  ASSERT_TRUE(write_raw(dir / "ours.rgb", interleave(dst)));
  // The script is put together as text so that GIMP's comparison can be added to it and a single
  // Python run does both.
  std::string compare =
      "import cv2\nfrom skimage.metrics import structural_similarity as ssim\n"
      "o = np.fromfile(d + 'ours.rgb', np.uint8).reshape(512, 512, 3)\n"
      "c = np.fromfile('" + (peer / "opencv_oil.rgb").string() + "', np.uint8).reshape(512, 512, 3)\n"
      "print('opencv', ssim(o, c, channel_axis=2))\n";
  const bool gimp = korvi::testing::program_on_path("gimp");
  if (gimp) {
    const std::string in = (peer / "clean.png").string(), out = (dir / "gimp_oil.png").string();
    // A Script-Fu batch that loads the photograph, runs Oilify with a mask size of 5 and saves the
    // layer. Load and save each take the file name twice, once as the path and once as the name
    // the user typed.
    const std::string body = "(let* ((img (car (gimp-file-load RUN-NONINTERACTIVE \"" + in + "\" \"" + in +
                             "\"))) (layer (car (gimp-image-get-active-drawable img)))) (plug-in-oilify "
                             "RUN-NONINTERACTIVE img layer 5 0) (file-png-save-defaults RUN-NONINTERACTIVE img "
                             "layer \"" + out + "\" \"" + out + "\"))";
    // The second batch command makes GIMP quit; without it the program would keep running after
    // the first.
    ASSERT_TRUE(korvi::testing::run_program({"gimp", "-i", "-b", body, "-b", "(gimp-quit 0)"}, {}, &error)) << error;
    // GIMP quits with the status it was told to use, so only the file shows that the batch got as
    // far as saving.
    ASSERT_TRUE(std::filesystem::exists(out)) << "GIMP wrote no picture";
    // OpenCV loads channels as blue, green, red; reversing the last axis puts them in the order of
    // the other pictures.
    compare += "g = cv2.imread(d + 'gimp_oil.png')[:, :, ::-1]\nprint('gimp', ssim(o, g, channel_axis=2))\n";
  }
  const auto v = python(dir.path(), compare);
  std::cout << "Oil Paint SSIM: OpenCV " << v.at("opencv") << (gimp ? ", GIMP " + std::to_string(v.at("gimp")) : "")
            << "\n";
  // Structural similarity is 1 for equal pictures. The peers pick the most common tone of a window
  // while ours averages sectors, so a likeness is asked for and not a match.
  EXPECT_GE(v.at("opencv"), 0.8);
  if (gimp) EXPECT_GE(v.at("gimp"), 0.8);
  else std::cout << "GIMP is not installed: its Oilify is not compared\n";
}

}  // namespace
}  // namespace photodoc::fast
