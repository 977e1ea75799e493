/*
 * Makes image files for tests by running command-line tools and hands out copies of them. A single
 * store checks that a kind's tools are there, makes the shared source picture when first needed,
 * then makes the file and remembers the outcome, good or bad. Failures travel as a sentence in the
 * fixture. Since each caller gets a copy, a test can change its file without spoiling the kept
 * original.
 */
#include "quick-action/tests/fixture_files.h"

#include <map>
#include <memory>
#include <mutex>

#include <unistd.h>

#include "quick-action/tests/test_images.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace quickaction::testing {

namespace {

using korvi::testing::program_on_path;
using korvi::testing::run_program;

// The file name's extension also tells the tools which format to write.
struct Recipe {
  FixtureKind kind;
  const char* name;
  std::vector<const char*> tools;
};

// A kind that is asked for needs a row here and a case in make; the lookup relies on finding the
// row. convert is listed even where another tool writes the file, because it makes the source
// picture.
const Recipe kRecipes[] = {
    {FixtureKind::rgba16_png, "rgba16.png", {"convert"}},
    {FixtureKind::gray_alpha16_png, "graya16.png", {"convert"}},
    {FixtureKind::cmyk_jpeg, "cmyk.jpg", {"convert"}},
    {FixtureKind::animated_gif, "anim.gif", {"convert"}},
    {FixtureKind::two_page_tiff, "pages.tiff", {"convert"}},
    {FixtureKind::tiff16, "deep.tiff", {"convert"}},
    {FixtureKind::photo_jpeg, "photo.jpg", {"convert", "exiftool"}},
    {FixtureKind::mpo_jpeg, "pair.mpo", {"convert"}},
    {FixtureKind::heic, "photo.heic", {"convert", "heif-enc"}},
    {FixtureKind::webp_lossless, "photo.webp", {"convert", "cwebp"}},
    {FixtureKind::jxl, "photo.jxl", {"convert", "cjxl"}},
    {FixtureKind::bmp, "photo.bmp", {"convert"}},
    {FixtureKind::psd, "photo.psd", {"convert"}},
};

// A picture with detail in every channel, the source of most fixtures.
bool make_source_png(const std::filesystem::path& dir) {
  // The fixed seed makes the random plasma repeatable from run to run.
  return run_program({kConvert, "-seed", "7", "-size", "96x64", "plasma:red-blue", (dir / "source.png").string()});
}

// Adds an MPF index naming two pictures right after the JPEG's SOI marker,
// then appends a second picture, as cameras write stereo pairs.
bool make_mpo(const std::filesystem::path& dir, const std::filesystem::path& out) {
  const std::filesystem::path first = dir / "mpo-first.jpg";
  if (!run_program({kConvert, (dir / "source.png").string(), "-quality", "90", first.string()})) return false;
  std::vector<std::uint8_t> jpeg = file_bytes(first);
  // The first two bytes, the SOI marker, are split off below.
  if (jpeg.size() < 4) return false;
  // APP2 "MPF\0", little-endian TIFF header, one IFD with NumberOfImages = 2.
  const std::vector<std::uint8_t> mpf = {0xFF, 0xE2, 0x00, 0x1C, 'M', 'P', 'F', 0, 'I', 'I', 0x2A, 0,
                                         8,    0,    0,    0,    1,   0,   0x01, 0xB0, 4, 0, 1, 0,
                                         0,    0,    2,    0,    0,   0};
  // The index's length field 0x1C is 28: 2 bytes for itself, 4 for the "MPF" tag, 8 for the TIFF
  // header, 2 for the entry count and 12 for the one entry. A change to the entries must change it
  // too. With the 2 marker bytes the index adds 30, so a first picture of 5000 bytes gives a file
  // of 10030.
  std::vector<std::uint8_t> out_bytes(jpeg.begin(), jpeg.begin() + 2);
  out_bytes.insert(out_bytes.end(), mpf.begin(), mpf.end());
  out_bytes.insert(out_bytes.end(), jpeg.begin() + 2, jpeg.end());
  out_bytes.insert(out_bytes.end(), jpeg.begin(), jpeg.end());
  write_bytes(out, out_bytes);
  return true;
}

// Writes one kind's file to `out` and answers whether the tools succeeded. Most cases read
// source.png from `dir`, so it must be made first.
bool make(FixtureKind kind, const std::filesystem::path& dir, const std::filesystem::path& out) {
  const std::string source = (dir / "source.png").string();
  switch (kind) {
    case FixtureKind::rgba16_png:
      // The gradient built inside the parentheses is copied into the alpha channel, which gives
      // the picture varying opacity.
      return run_program({kConvert, source, "-alpha", "set", "(", "-size", "96x64", "gradient:black-white",
                          "-rotate", "-90", ")", "-compose", "copy_opacity", "-composite", "-depth", "16",
                          out.string()});
    case FixtureKind::gray_alpha16_png:
      // The alpha is the same everywhere: 60% of 65535 is 39321 at 16 bits.
      return run_program({kConvert, source, "-colorspace", "gray", "-alpha", "set", "-channel", "A", "-evaluate",
                          "set", "60%", "+channel", "-depth", "16", out.string()});
    case FixtureKind::cmyk_jpeg:
      return run_program({kConvert, source, "-colorspace", "cmyk", "-quality", "90", out.string()});
    case FixtureKind::animated_gif:
      // Several pictures written to one GIF become its frames, here three, each shown for 10
      // hundredths of a second.
      return run_program({kConvert, "-delay", "10", "-size", "32x32", "xc:red", "xc:lime", "xc:blue", out.string()});
    case FixtureKind::two_page_tiff:
      // Two pictures written to one TIFF become two pages.
      return run_program({kConvert, "-size", "32x32", "xc:red", "xc:blue", out.string()});
    case FixtureKind::tiff16:
      return run_program({kConvert, source, "-depth", "16", "-compress", "lzw", out.string()});
    case FixtureKind::photo_jpeg: {
      // The order matters: exiftool edits the finished JPEG and reads the thumbnail from its file,
      // so both must exist before it runs. With -n the orientation is given as the raw number 6, a
      // picture to be turned 90 degrees clockwise for viewing.
      const std::string thumb = (dir / "thumb.jpg").string();
      return run_program({kConvert, source, "-sampling-factor", "2x2", "-quality", "92", out.string()}) &&
             run_program({kConvert, source, "-resize", "16x16", thumb}) &&
             run_program({"exiftool", "-q", "-overwrite_original", "-n", "-Orientation=6", "-GPSLatitude=48.8584",
                          "-GPSLatitudeRef=N", "-GPSLongitude=2.2945", "-GPSLongitudeRef=E", "-ColorSpace=1",
                          "-Make=Korvi Test Camera", "-ThumbnailImage<=" + thumb, out.string()});
    }
    case FixtureKind::mpo_jpeg: return make_mpo(dir, out);
    case FixtureKind::heic: return run_program({"heif-enc", "-q", "80", "-o", out.string(), source});
    case FixtureKind::webp_lossless: return run_program({"cwebp", "-quiet", "-lossless", source, "-o", out.string()});
    case FixtureKind::jxl: return run_program({"cjxl", "--quiet", source, out.string()});
    case FixtureKind::bmp: return run_program({kConvert, source, "-depth", "8", out.string()});
    // Photoshop's own compression; OpenImageIO cannot read ImageMagick's default ZIP layers.
    case FixtureKind::psd: return run_program({kConvert, source, "-depth", "8", "-compress", "RLE", out.string()});
  }
  return false;
}

class Store {
 public:
  // Makes a kind on first request and returns the remembered result after that. The lock is held
  // while the tools run, so two threads cannot make the same file, and requests for other kinds
  // wait as well.
  Fixture get(FixtureKind kind) {
    std::lock_guard lock(mutex_);
    if (auto it = made_.find(kind); it != made_.end()) return it->second;
    const Recipe* recipe = nullptr;
    for (const Recipe& r : kRecipes) {
      if (r.kind == kind) recipe = &r;
    }
    Fixture f;
    for (const char* tool : recipe->tools) {
      const char* looked_up = std::string(tool) == "convert" ? kConvert : tool;
      // A tool counts as present when it is found on the PATH or when the string is itself the
      // path of an executable. If several are missing, the last one is reported.
      if (!program_on_path(looked_up) && ::access(looked_up, X_OK) != 0) {
        f.missing = std::string(tool) + " is not installed";
      }
    }
    if (f.missing.empty()) {
      // A failed source picture is tried again for the next kind, whereas the failure of a kind
      // itself is remembered below.
      if (!source_made_) source_made_ = make_source_png(dir_.path());
      const std::filesystem::path out = dir_ / recipe->name;
      if (source_made_ && make(kind, dir_.path(), out)) {
        f.file = out;
      } else {
        f.missing = std::string("the fixture ") + recipe->name + " could not be made";
      }
    }
    made_[kind] = f;
    return f;
  }

 private:
  std::mutex mutex_;
  // Holds the originals, which must stay for as long as copies may be asked for.
  korvi::testing::TempDir dir_;
  bool source_made_ = false;
  std::map<FixtureKind, Fixture> made_;
};

Store& store() {
  // Built on first use, so no temporary folder is made unless a fixture is wanted.
  static Store s;
  return s;
}

}  // namespace

Fixture fixture_copy(FixtureKind kind, const std::filesystem::path& folder, const std::string& name) {
  Fixture original = store().get(kind);
  // Passes the reason on to the caller without copying anything.
  if (!original) return original;
  Fixture copy;
  // Without a name the copy keeps the recipe's, such as rgba16.png.
  copy.file = folder / (name.empty() ? original.file.filename().string() : name);
  // Replaces an earlier copy of that name, and throws if the copy fails.
  std::filesystem::copy_file(original.file, copy.file, std::filesystem::copy_options::overwrite_existing);
  return copy;
}

}  // namespace quickaction::testing
