/*
 * Makes the files the raw tests work on and measures the pictures developed from them. Fixtures
 * are written by a Python script from a photograph, and peer develops by other programs; both go
 * into one scratch folder and are remembered with their failures, so each is attempted once. The
 * lens functions install a database into the engine's shared state, replacing the file list set
 * before. The readers fill float pictures, which the PSNR function compares after fitting a gain.
 */
#include "raw/tests/support/dng_fixtures.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>

#include "raw/raw_engine.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "korvi_build_paths.h"

using namespace korvi::raw;

namespace rawtest {

namespace {

struct FixtureRecipe {
  const char* name;
  const char* photo;
  std::vector<std::string> arguments;
  // Must agree with "--preview" in the arguments: this flag only decides whether the fixture names
  // a JPEG, while the argument goes to the script.
  bool preview;
};

// Every fixture: the photograph and the camera settings it is shot with.
const std::vector<FixtureRecipe>& recipes() {
  static const std::vector<FixtureRecipe> table = {
      // Clipped highlights (the cup), a margin outside the active area, a
      // default crop and an embedded JPEG preview.
      {"bayer", "coffee.png", {"--gain", "1.6", "--margin", "8", "--crop", "6", "4", "588", "390", "--preview"}, true},
      // The same sensor without crop or clipping, for comparisons with other decoders.
      {"bayer_plain", "coffee.png", {"--gain", "0.8"}, false},
      // Turned: the camera was held upright.
      {"portrait", "chelsea.png", {"--orientation", "6", "--gain", "0.9"}, false},
      // An orientation code outside 1 to 8.
      {"orientation9", "chelsea.png", {"--orientation", "9"}, false},
      // The mosaic starts one row and one column into the sensor.
      {"odd_margin", "chelsea.png", {"--margin", "1", "--gain", "0.9"}, false},
      {"xtrans", "coffee.png", {"--cfa", "xtrans", "--gain", "0.8", "--scale", "2"}, false},
      {"xtrans_small", "coffee.png", {"--cfa", "xtrans", "--gain", "0.8"}, false},
      {"mono", "chelsea.png", {"--cfa", "mono", "--gain", "0.8"}, false},
  };
  return table;
}

// Held through the whole of dng_fixture, the script run included, so two threads can't write the
// same file.
std::mutex g_mutex;

}  // namespace

const std::filesystem::path& scratch_dir() {
  // Allocated and never deleted, so the path stays valid even while other statics are destroyed at
  // exit.
  static const korvi::testing::TempDir* dir = new korvi::testing::TempDir();
  return dir->path();
}

std::filesystem::path photograph(const std::string& name) {
  const std::filesystem::path p = std::filesystem::path("/usr/lib/python3/dist-packages/skimage/data") / name;
  std::error_code ec;
  return std::filesystem::exists(p, ec) ? p : std::filesystem::path();
}

const DngFixture* dng_fixture(const std::string& name, std::string* reason) {
  std::lock_guard lock(g_mutex);
  // Inserting into a std::map does not move its other entries, so pointers handed out earlier stay
  // valid.
  static std::map<std::string, DngFixture> made;
  static std::map<std::string, std::string> failed;
  if (auto it = made.find(name); it != made.end()) return &it->second;
  // A fixture that failed once is not tried again; later callers get the stored reason.
  if (auto it = failed.find(name); it != failed.end()) {
    *reason = it->second;
    return nullptr;
  }
  const FixtureRecipe* recipe = nullptr;
  for (const FixtureRecipe& r : recipes())
    if (name == r.name) recipe = &r;
  if (!recipe) {
    *reason = "no fixture named " + name;
    return nullptr;
  }
  const std::filesystem::path photo = photograph(recipe->photo);
  if (photo.empty()) {
    failed[name] = *reason = "the photographs of python3-skimage are not installed";
    return nullptr;
  }
  DngFixture f;
  f.dng = scratch_dir() / (name + ".dng");
  // The script is told only the DNG's path, so these names have to match the ones it derives:
  // "bayer" gives bayer.dng, bayer.dng.truth and bayer.dng.jpg.
  f.truth = f.dng.string() + ".truth";
  if (recipe->preview) f.jpeg = f.dng.string() + ".jpg";
  std::vector<std::string> argv = {kPython, std::string(KORVI_RAW_TOOLS_DIR) + "/make_dng.py", photo.string(),
                                   f.dng.string()};
  argv.insert(argv.end(), recipe->arguments.begin(), recipe->arguments.end());
  std::string error;
  if (!korvi::testing::run_program(argv, {}, &error)) {
    failed[name] = *reason = "make_dng.py could not write the fixture (python3-tifffile missing?): " + error;
    return nullptr;
  }
  // Stored only after the script has succeeded, so a half-written fixture is not handed out.
  return &(made[name] = f);
}

// The file holds width and height as 32-bit integers, then three floats a pixel, in the machine's
// own byte order. A 588 x 390 picture has 687960 floats.
bool read_truth(const std::filesystem::path& file, FloatPicture* out) {
  std::ifstream in(file, std::ios::binary);
  std::int32_t size[2] = {0, 0};
  // The sizes are checked before the resize, since a negative one would turn into a huge count.
  if (!in.read(reinterpret_cast<char*>(size), sizeof size) || size[0] < 1 || size[1] < 1) return false;
  out->width = size[0];
  out->height = size[1];
  out->rgb.resize(std::size_t(size[0]) * std::size_t(size[1]) * 3);
  return static_cast<bool>(in.read(reinterpret_cast<char*>(out->rgb.data()),
                                   static_cast<std::streamsize>(out->rgb.size() * sizeof(float))));
}

void install_lens_database(const std::string& name, const std::string& xml) {
  HeskLensDBDiscover();
  const std::filesystem::path dir = scratch_dir() / ("lens-" + name);
  std::filesystem::create_directories(dir);
  // The temporary stream is closed at the end of the statement, so the file is complete before the
  // engine is given its path.
  std::ofstream(dir / "lensfun-test.xml") << xml;
  HeskLensDBSetFolder(dir.string());
  HeskLensDBSetFiles({(dir / "lensfun-test.xml").string()});
}

std::vector<std::string> install_debian_lens_files() {
  std::vector<std::string> files;
  std::error_code ec;
  // With an error code a missing folder gives an empty loop instead of an exception.
  for (const auto& e : std::filesystem::directory_iterator("/usr/share/lensfun/version_1", ec))
    if (e.path().extension() == ".xml") files.push_back(e.path().string());
  if (files.empty()) return files;
  // Directory order is unspecified; sorting gives the same load order on each machine.
  std::sort(files.begin(), files.end());
  HeskLensDBDiscover();
  HeskLensDBSetFiles(files);
  return files;
}

std::vector<std::filesystem::path> real_camera_files() {
  std::vector<std::filesystem::path> files;
  const char* folder = std::getenv("KORVI_RAW_SAMPLES");
#ifdef KORVI_RAW_SAMPLES_DIR
  // The build's default: the camera files kept beside the source tree.
  if (!folder || !*folder) folder = KORVI_RAW_SAMPLES_DIR;
#endif
  if (!folder || !*folder) return files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (entry.is_regular_file(ec)) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

std::filesystem::path peer_develop(const PeerDevelop& peer, const std::filesystem::path& file, bool* ran,
                                   std::string* why) {
  static std::mutex lock;
  static std::map<std::string, std::pair<std::filesystem::path, std::string>> made;
  std::lock_guard hold(lock);
  *ran = korvi::testing::program_on_path(peer.program);
  // Nothing is stored for a peer that is not installed, and the reason is left untouched.
  if (!*ran) return {};
  const std::string key = std::string(peer.program) + "|" + file.string();
  if (auto it = made.find(key); it != made.end()) {
    *why = it->second.second;
    return it->second.first;
  }
  // Entries are only added, and under the lock, so their count is a fresh folder name: 0 for the
  // first develop, 1 for the next.
  const std::filesystem::path dir = scratch_dir() / "peers" / std::to_string(made.size());
  std::filesystem::create_directories(dir / "config");
  const std::filesystem::path out = dir / "develop.tif";
  std::vector<std::string> argv;
  const std::string name = peer.program;
  if (name == "dcraw_emu") {
    // 16-bit output with gamma 1 and no automatic brightening keeps the values proportional to
    // light.
    argv = {"dcraw_emu", "-4", "-T", "-o", "1", "-W", "-g", "1", "1", "-Z", out.string(), file.string()};
  } else if (name == "darktable-cli") {
    // The in-memory library and the private configuration folder keep the user's own darktable
    // settings out of the result.
    argv = {"darktable-cli", file.string(), out.string(), "--core", "--library", ":memory:", "--configdir",
            (dir / "config").string(), "--conf", "plugins/darkroom/workflow=none", "--conf",
            "plugins/imageio/format/tiff/bpp=16"};
  } else {
    // The profile holds just its version, so the other settings fall to the program's defaults. It
    // has to exist before the program starts.
    std::ofstream(dir / "neutral.pp3") << "[Version]\nAppVersion=5.9\nVersion=346\n";
    argv = {"rawtherapee-cli", "-o", out.string(), "-p", (dir / "neutral.pp3").string(), "-b16", "-t", "-Y", "-c",
            file.string()};
  }
  std::string error;
  // A program that ends well but leaves no picture counts as failed too.
  const bool ok = korvi::testing::run_program(argv, {}, &error) && std::filesystem::exists(out);
  made[key] = {ok ? out : std::filesystem::path(), ok ? std::string() : name + " failed: " + error};
  *why = made[key].second;
  return made[key].first;
}

}  // namespace rawtest

namespace rawtest {

namespace {

double encode(double v) {
  v = std::min(std::max(v, 0.0), 1.0);
  return v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
}

}  // namespace

bool read_ppm(const std::string& bytes, FloatPicture* out) {
  std::size_t at = 0;
  // Skips blanks and comments that run to the end of their line, then reads decimal digits; it
  // returns false when there are none.
  auto token = [&](long* value) {
    while (at < bytes.size()) {
      if (bytes[at] == '#') {
        while (at < bytes.size() && bytes[at] != '\n') ++at;
      } else if (std::isspace(static_cast<unsigned char>(bytes[at]))) {
        ++at;
      } else {
        break;
      }
    }
    long v = 0;
    bool any = false;
    while (at < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[at]))) {
      v = v * 10 + (bytes[at++] - '0');
      any = true;
    }
    *value = v;
    return any;
  };
  if (bytes.size() < 2 || bytes[0] != 'P' || bytes[1] != '6') return false;
  at = 2;
  long w = 0, h = 0, max = 0;
  if (!token(&w) || !token(&h) || !token(&max) || w < 1 || h < 1 || max < 1 || max > 65535) return false;
  // Exactly one byte separates the header from the samples. Skipping more blanks would swallow
  // samples that happen to have the value of a space or newline.
  ++at;
  const int sample = max > 255 ? 2 : 1;
  const std::size_t n = std::size_t(w) * std::size_t(h) * 3;
  if (bytes.size() - at < n * std::size_t(sample)) return false;
  out->width = int(w);
  out->height = int(h);
  out->rgb.resize(n);
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
  // Two-byte samples have the high byte first: 0x80 0x00 is 32768, which over a maximum of 65535
  // gives about 0.5.
  for (std::size_t i = 0; i < n; ++i)
    out->rgb[i] = float(sample == 2 ? (p[2 * i] << 8 | p[2 * i + 1]) : p[i]) / float(max);
  return true;
}

double encoded_psnr(const FloatPicture& picture, const FloatPicture& truth, int border, float clip, double* gain) {
  // Pictures of different size score 0 dB, so a check for a minimum fails.
  if (picture.width != truth.width || picture.height != truth.height) return 0.0;
  double num = 0, den = 0;
  // Only the truth decides which pixels count, so the gain and the error are taken over the same
  // ones.
  auto kept = [&](int x, int y) {
    const float* t = truth.at(x, y);
    return t[0] < clip && t[1] < clip && t[2] < clip;
  };
  for (int y = border; y < truth.height - border; ++y)
    for (int x = border; x < truth.width - border; ++x) {
      if (!kept(x, y)) continue;
      for (int c = 0; c < 3; ++c) {
        num += double(picture.at(x, y)[c]) * truth.at(x, y)[c];
        den += double(picture.at(x, y)[c]) * picture.at(x, y)[c];
      }
    }
  // This is the least-squares gain, sum(p*t) / sum(p*p). A picture of 0.2 against a truth of 0.4
  // gives 0.08 / 0.04 = 2. An all-black picture keeps a gain of 1.
  const double s = den > 0 ? num / den : 1.0;
  if (gain) *gain = s;
  double err = 0;
  std::size_t n = 0;
  for (int y = border; y < truth.height - border; ++y)
    for (int x = border; x < truth.width - border; ++x) {
      if (!kept(x, y)) continue;
      for (int c = 0; c < 3; ++c) {
        // The gain is applied to linear values, before the encoding, where it is a plain change of
        // exposure.
        const double e = encode(picture.at(x, y)[c] * s) - encode(truth.at(x, y)[c]);
        err += e * e;
        ++n;
      }
    }
  // The peak is 1, so an error of 0.01 in each sample means 1 / 0.0001, or 40 dB. A zero error
  // would make the logarithm infinite and is reported as 99.
  return n && err > 0 ? 10.0 * std::log10(double(n) / err) : 99.0;
}

}  // namespace rawtest
