/*
 * Makes and decodes the image files that the import tests compare with other programs. A table row
 * gives a file's name, the command that writes it, its source picture and the program whose
 * decoding counts; real_file_path turns the row into a file on disk, and reference_image decodes
 * that file and parses the result into samples. Both go through one Corpus per process, which
 * makes the source pictures first, keeps the files in a folder shared by the run and remembers
 * outcomes. A missing program comes back as an empty path or false with a reason, so that tests
 * can skip.
 */
#include "raster-formats/tests/real_files.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string_view>

#include <gtest/gtest.h>

#include "platform/paths.h"
#include "platform/set_error.h"
#include "raster-formats/tests/fixtures.h"
#include "testing/programs.h"
#include "testing/shared_fixtures.h"
#include "korvi_build_paths.h"

namespace fixtures {

namespace {

const char* const kPython = "/usr/bin/python3";  // Debian's, with PIL and numpy

const std::string& script() {
  static const std::string path = std::string(KORVI_SOURCE_DIR) + "/raster-formats/tests/real_files.py";
  return path;
}

std::string text_of(const std::string& path) {
  const Bytes bytes = read(path);
  return std::string(bytes.begin(), bytes.end());
}

// The files every test process of the run shares: made once each, read by
// all; with KORVI_REAL_FILES_DIR, that folder, whose files the fuzzers keep.
// What tests write of their own goes to the output folder instead.
class Corpus {
 public:
  // A function-local static: built at first use and destroyed at normal exit, which is when the
  // destructor runs.
  static Corpus& shared() {
    static Corpus corpus;
    return corpus;
  }

  ~Corpus() {
    // The error_code overload is used because an exception must not leave a destructor; a folder
    // that cannot be removed is ignored.
    std::error_code ec;
    if (!output_.empty() && output_ != dir_) std::filesystem::remove_all(output_, ec);
  }

  // The folder with the source pictures in it; empty with `*why` when they cannot be made.
  const std::filesystem::path& folder(std::string* why) {
    // Everything in this branch is tried once per process. Later calls reuse the outcome, so a
    // failure is not attempted again for each file.
    if (!tried_) {
      tried_ = true;
      if (const char* keep = std::getenv("KORVI_REAL_FILES_DIR"); keep && *keep) {
        dir_ = keep;
      } else {
        // A change of the script or of the commands here makes the files anew.
        dir_ = korvi::testing::shared_fixture_folder(
            "real-files", text_of(script()) + text_of(std::string(KORVI_SOURCE_DIR) + "/raster-formats/tests/real_files.cpp"));
      }
      // Both are asked for: a python3 on the path, and the very interpreter the commands here run.
      if (!korvi::testing::program_on_path("python3") || !std::filesystem::exists(kPython)) {
        failure_ = std::string(kPython) + " is not installed";
      } else {
        // `once` works inside dir_, so dir_ has to be set by now. Its reason goes to failure_,
        // which later calls pass on.
        ready_ = once("sources", &failure_, [&](std::string* reason) {
          if (korvi::testing::run_program({kPython, script(), "sources", dir_.string()})) return true;
          *reason = std::string(kPython) + " could not write the source pictures (python3-pil and python3-numpy missing?)";
          return false;
        });
        // Installed, the source pictures' maker that fails is a failure.
        failed_ = !ready_ && korvi::testing::python_imports("PIL, numpy");
      }
    }
    // There are two ways to fail. When PIL and numpy import but the script failed, each call adds
    // a test failure; when something is not installed, the caller gets only the reason and can
    // skip.
    if (!ready_) {
      if (failed_) ADD_FAILURE() << failure_;
      platform::set_error(why, failure_);
      static const std::filesystem::path none;
      return none;
    }
    return dir_;
  }

  // Where a test writes files of its own: the kept folder, or one of this process.
  const std::filesystem::path& output(std::string* why) {
    // Unlike in folder(), a failure is not remembered: output_ stays empty and the next call tries
    // again.
    if (output_.empty()) {
      if (const char* keep = std::getenv("KORVI_REAL_FILES_DIR"); keep && *keep) {
        output_ = keep;
      } else if (!platform::make_private_temp_dir("korvi-real-files", &output_, why)) {
        output_.clear();
      }
    }
    return output_;
  }

  // Makes the corpus file `key` once for the run.
  bool once(const std::string& key, std::string* why, const std::function<bool(std::string*)>& make) {
    return korvi::testing::make_fixture_once(dir_, key, make, why);
  }

  // Compares the parent path as written: a file in a subfolder does not count, nor does the same
  // folder spelt differently. Before folder() has set dir_ the answer is false, and the file is
  // treated as one a test wrote.
  bool is_corpus_file(const std::filesystem::path& path) const { return !dir_.empty() && path.parent_path() == dir_; }

  // Outcomes by file name for this process. An empty path in `made`, or nullopt in `decoded`,
  // means it was tried and failed; a missing entry means no attempt got as far as running the
  // command.
  std::map<std::string, std::filesystem::path> made;
  std::map<std::string, std::optional<ReferenceImage>> decoded;

 private:
  std::filesystem::path dir_, output_;
  std::string failure_;
  // ready_ is set when the source pictures are there, failed_ when the tools are installed and the
  // script still could not make them.
  bool tried_ = false, ready_ = false, failed_ = false;
};

// The whole text has to be the number: "64" gives 64, while "64x", " 64" and an empty text give
// nullopt, as from_chars skips no blanks.
std::optional<int> number(std::string_view text) {
  int v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

// The PAM files real_files.py writes.
bool parse_pam(const Bytes& bytes, ReferenceImage* out) {
  const std::string_view all(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const std::size_t end = all.find("ENDHDR\n");
  if (!all.starts_with("P7\n") || end == std::string_view::npos) return false;
  // Drops the three bytes of the P7 line and keeps the fields up to ENDHDR.
  std::string_view head = all.substr(3, end - 3);
  while (!head.empty()) {
    // find gives npos on a last line without a newline; min turns that into the end of the text,
    // and the same guard below keeps remove_prefix within it.
    const std::size_t eol = std::min(head.find('\n'), head.size());
    const std::string_view line = head.substr(0, eol);
    const std::size_t space = line.find(' ');
    if (space != std::string_view::npos) {
      const std::string_view key = line.substr(0, space);
      // Values that are not numbers, such as a tuple type's, give nullopt and are passed over.
      const std::optional<int> v = number(line.substr(space + 1));
      if (key == "WIDTH" && v) out->width = *v;
      if (key == "HEIGHT" && v) out->height = *v;
      if (key == "DEPTH" && v) out->channels = *v;
      if (key == "MAXVAL" && v) out->maxval = *v;
    }
    head.remove_prefix(std::min(eol + 1, head.size()));
  }
  const std::size_t count = static_cast<std::size_t>(out->width) * static_cast<std::size_t>(out->height) *
                            static_cast<std::size_t>(out->channels);
  const std::size_t size = out->maxval > 255 ? 2 : 1;
  const std::uint8_t* data = bytes.data() + end + 7;
  // A zero size or too few bytes is refused; bytes beyond the last sample are ignored.
  if (count == 0 || bytes.size() - (end + 7) < count * size) return false;
  out->samples.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    // PAM stores two-byte samples high byte first: 0x12 0x34 becomes 0x1234, 4660.
    out->samples[i] = size == 2 ? static_cast<std::uint16_t>(data[2 * i] << 8 | data[2 * i + 1]) : data[i];
  }
  return true;
}

// Reads four bytes lowest first: 2C 01 00 00 is 300. There is no bounds check, so the caller has
// to make sure that at + 3 is inside; parse_vips does so by asking for 64 bytes before it reads
// offsets up to 23.
std::uint32_t le32(const Bytes& b, std::size_t at) {
  return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
         std::uint32_t(b[at + 3]) << 24;
}

// A vips image file (.v): a 64-byte header, then the samples in the writer's
// byte order, which "\xb6\xa6\xf2\x08" says is little-endian.
bool parse_vips(const Bytes& bytes, ReferenceImage* out) {
  // The size test comes first because memcmp and le32 read the header without looking at the
  // length.
  if (bytes.size() < 64 || std::memcmp(bytes.data(), "\xb6\xa6\xf2\x08", 4) != 0) return false;
  out->width = static_cast<int>(le32(bytes, 4));
  out->height = static_cast<int>(le32(bytes, 8));
  out->channels = static_cast<int>(le32(bytes, 12));
  const std::uint32_t format = le32(bytes, 20);  // 0 unsigned char, 2 unsigned short
  // Other sample formats, such as signed or floating point, would need a different reading and are
  // refused.
  if (format != 0 && format != 2) return false;
  out->maxval = format == 0 ? 255 : 65535;
  const std::size_t count = static_cast<std::size_t>(out->width) * static_cast<std::size_t>(out->height) *
                            static_cast<std::size_t>(out->channels);
  const std::size_t size = format == 0 ? 1 : 2;
  if (count == 0 || bytes.size() - 64 < count * size) return false;
  out->samples.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    // Low byte first, the opposite of parse_pam: 0x34 0x12 is 4660.
    out->samples[i] = size == 2 ? static_cast<std::uint16_t>(bytes[64 + 2 * i] | bytes[64 + 2 * i + 1] << 8)
                                : bytes[64 + i];
  }
  return true;
}

}  // namespace

// In a row, "PIL" as the command means that real_files.py makes the file; otherwise the command is
// run with SRC and OUT replaced by paths. A row decoded by Pil must name a mode, because
// reference_image passes it on as a string; the others have nullptr. Names key the files on disk
// and the remembered outcomes, so they have to be unique across the four lists. The last value of
// im_alpha.psd restricts its comparison to alpha.
const std::vector<RealFile>& real_files() {
  using R = Reference;
  static const std::vector<RealFile> list = {
      {"pil_default.jpg", {"PIL"}, "src.png", R::Pil, "RGB"},
      {"pil_progressive.jpg", {"PIL"}, "src.png", R::Pil, "RGB"},
      {"pil_optimize.jpg", {"PIL"}, "src.png", R::Pil, "RGB"},
      {"pil_palette_trns.png", {"PIL"}, "src.png", R::Pil, "RGBA"},
      {"pil_gray_alpha.png", {"PIL"}, "src.png", R::Pil, "LA"},
      {"pil.tga", {"PIL"}, "src.png", R::Pil, "RGB"},
      {"pil_rle.tga", {"PIL"}, "src.png", R::Pil, "RGB"},
      {"pil.bmp", {"PIL"}, "src.png", R::Pil, "RGB"},
      {"vips_interlaced.png", {"vips", "pngsave", "SRC", "OUT", "--interlace"}, "src_alpha.png", R::Pil, "RGBA"},
      {"im_420.jpg", {"convert", "SRC", "-sampling-factor", "4:2:0", "OUT"}, "src.png", R::Pil, "RGB"},
      {"im_422.jpg", {"convert", "SRC", "-sampling-factor", "4:2:2", "OUT"}, "src.png", R::Pil, "RGB"},
      {"im_440.jpg", {"convert", "SRC", "-sampling-factor", "1x2", "OUT"}, "src.png", R::Pil, "RGB"},
      {"im_gray.jpg", {"convert", "SRC", "-colorspace", "Gray", "OUT"}, "src.png", R::Pil, "L"},
      {"vips_restart.jpg", {"vips", "jpegsave", "SRC", "OUT", "--restart-interval", "2"}, "src.png", R::Pil, "RGB"},
      {"im_cmyk.jpg", {"convert", "SRC", "-colorspace", "CMYK", "OUT"}, "src.png", R::Pil, "CMYK"},
      {"im_16bit_icc_alpha.png", {"convert", "SRC", "-profile", "srgb.icc", "-depth", "16", "OUT"},
       "src16_alpha.pam", R::Vips, nullptr},
      {"im_planar.tif", {"convert", "SRC", "-interlace", "plane", "OUT"}, "src.png", R::Vips, nullptr},
      {"im_tiled.tif", {"convert", "SRC", "-define", "tiff:tile-geometry=32x32", "OUT"}, "src.png", R::Vips, nullptr},
      {"im_16bit_lzw.tif", {"convert", "SRC", "-depth", "16", "-compress", "lzw", "OUT"}, "src16.pam", R::Vips,
       nullptr},
      {"im.psd", {"convert", "SRC", "OUT"}, "src.png", R::Vips, nullptr},
      {"im_alpha.psd", {"convert", "SRC", "OUT"}, "src_alpha.png", R::Vips, nullptr, true},
  };
  return list;
}

// The tf_ prefix is not free: real_file_peers_installed takes it to mean that the file needs
// tifffile. For tiffcp, lzw:2 and zip:2 select horizontal differencing, and -r 9 puts nine rows in
// a strip.
const std::vector<RealFile>& tiff_files() {
  using R = Reference;
  static const std::vector<RealFile> list = {
      {"tiffcp_lzw.tif", {"tiffcp", "-c", "lzw", "SRC", "OUT"}, "src.tif", R::Tifffile, nullptr},
      {"tiffcp_lzw_predictor_16bit.tif", {"tiffcp", "-c", "lzw:2", "SRC", "OUT"}, "src16.tif", R::Tifffile, nullptr},
      {"tiffcp_zip_predictor.tif", {"tiffcp", "-c", "zip:2", "SRC", "OUT"}, "src.tif", R::Tifffile, nullptr},
      {"tiffcp_packbits_alpha.tif", {"tiffcp", "-c", "packbits", "SRC", "OUT"}, "src_alpha.tif", R::Tifffile, nullptr},
      {"tiffcp_planar_lzw.tif", {"tiffcp", "-p", "separate", "-c", "lzw", "-r", "9", "SRC", "OUT"}, "src.tif",
       R::Tifffile, nullptr},
      {"tiffcp_tiled.tif", {"tiffcp", "-t", "-w", "32", "-l", "32", "-c", "lzw", "SRC", "OUT"}, "src.tif",
       R::Tifffile, nullptr},
      {"im_zip_alpha.tif", {"convert", "SRC", "-compress", "zip", "OUT"}, "src_alpha.png", R::Tifffile, nullptr},
      {"im_packbits.tif", {"convert", "SRC", "-compress", "rle", "OUT"}, "src.png", R::Tifffile, nullptr},
      {"tf_zlib_predictor.tif", {"PIL"}, "src.png", R::Tifffile, nullptr},
      {"tf_planar_zlib.tif", {"PIL"}, "src.png", R::Tifffile, nullptr},
      {"tf_tiled_deflate.tif", {"PIL"}, "src.png", R::Tifffile, nullptr},
      {"tf_16bit_alpha_zlib.tif", {"PIL"}, "src.png", R::Tifffile, nullptr},
      {"tf_cmyk.tif", {"PIL"}, "src.png", R::Tifffile, nullptr},
      {"tf_miniswhite.tif", {"PIL"}, "src.png", R::Tifffile, nullptr},
      {"tf_bilevel.tif", {"PIL"}, "src.png", R::Tifffile, nullptr},
      {"tf_bigtiff.tif", {"PIL"}, "src.png", R::Tifffile, nullptr},
      {"tf_planar_16bit.tif", {"PIL"}, "src.png", R::Tifffile, nullptr},
      {"tf_tiled_cmyk_16bit.tif", {"PIL"}, "src.png", R::Tifffile, nullptr},
      {"tf_grey_tiled.tif", {"PIL"}, "src.png", R::Tifffile, nullptr},
      {"tf_bigtiff_tiled_16bit.tif", {"PIL"}, "src.png", R::Tifffile, nullptr},
      {"tf_planar_tiled_alpha.tif", {"PIL"}, "src.png", R::Tifffile, nullptr},
      {"vips_tiled_jpeg.tif",
       {"vips", "tiffsave", "SRC", "OUT", "--tile", "--tile-width", "32", "--tile-height", "32", "--compression",
        "jpeg"},
       "src.png", R::Vips, nullptr},
      {"vips_tiled_deflate_16bit.tif",
       {"vips", "tiffsave", "SRC", "OUT", "--tile", "--tile-width", "32", "--tile-height", "32", "--compression",
        "deflate"},
       "src16.tif", R::Vips, nullptr},
      {"vips_tiled_lzw_alpha.tif", {"vips", "tiffsave", "SRC", "OUT", "--tile", "--compression", "lzw"},
       "src_alpha.png", R::Vips, nullptr},
      {"vips_bigtiff_16bit.tif", {"vips", "tiffsave", "SRC", "OUT", "--bigtiff", "--tile", "--compression", "lzw"},
       "src16.tif", R::Vips, nullptr},
      {"vips_pyramid_jpeg.tif",
       {"vips", "tiffsave", "SRC", "OUT", "--tile", "--pyramid", "--tile-width", "32", "--tile-height", "32",
        "--compression", "jpeg"},
       "src.png", R::Vips, nullptr},
      {"im_grey_tiled_16bit.tif",
       {"convert", "SRC", "-colorspace", "Gray", "-depth", "16", "-define", "tiff:tile-geometry=32x32", "-compress",
        "zip", "OUT"},
       "src16.pam", R::Vips, nullptr},
      {"im_cmyk_tiled.tif", {"convert", "SRC", "-colorspace", "CMYK", "-define", "tiff:tile-geometry=32x32", "OUT"},
       "src.png", R::Vips, nullptr},
      {"im_cmyk_tiled_16bit.tif",
       {"convert", "SRC", "-colorspace", "CMYK", "-depth", "16", "-define", "tiff:tile-geometry=32x32", "-compress",
        "lzw", "OUT"},
       "src16.pam", R::Vips, nullptr},
  };
  return list;
}

// SRC stands twice in the convert rows, and both are replaced by the same picture, so the file is
// written from two images. The gimp_ and pt_ prefixes tell real_file_peers_installed to look for
// GIMP and psd_tools behind the PIL entry.
const std::vector<RealFile>& layered_files() {
  using R = Reference;
  static const std::vector<RealFile> list = {
      {"gimp_layers.psd", {"PIL"}, "src_alpha.png", R::PsdTools, nullptr},
      {"im_rle_layers.psd", {"convert", "SRC", "SRC", "-compress", "RLE", "OUT"}, "src_alpha.png", R::PsdTools, nullptr},
      {"im_zip_layers.psd", {"convert", "SRC", "SRC", "OUT"}, "src_alpha.png", R::PsdTools, nullptr},
      {"im_zip16_layers.psd", {"convert", "SRC", "SRC", "-compress", "Zip", "OUT"}, "src16_alpha.pam", R::PsdTools,
       nullptr},
      {"gimp_channels.psd", {"PIL"}, "src_alpha.png", R::PsdTools, nullptr},
      {"pt_zip_layers.psd", {"PIL"}, "src_alpha.png", R::PsdTools, nullptr},
      {"pt_zip_predicted_layers.psd", {"PIL"}, "src_alpha.png", R::PsdTools, nullptr},
      {"pt_zip_predicted16_layers.psd", {"PIL"}, "src16_alpha.pam", R::PsdTools, nullptr},
      {"pt_flat_zip_predicted.psd", {"PIL"}, "src.png", R::PsdTools, nullptr},
  };
  return list;
}

// BMP3: and BMP2: before OUT are ImageMagick's format prefixes, which choose older file headers
// while the file name keeps its .bmp ending.
const std::vector<RealFile>& bmp_files() {
  using R = Reference;
  static const std::vector<RealFile> list = {
      {"im_rle8.bmp", {"convert", "SRC", "-colors", "256", "-compress", "RLE", "BMP3:OUT"}, "src.png", R::Pil, "RGB"},
      {"im_rle8_v5.bmp", {"convert", "SRC", "-colors", "256", "-compress", "RLE", "OUT"}, "src.png", R::Pil, "RGB"},
      // PIL misreads GIMP's RLE4 runs stored as they are.
      {"gimp_rle4.bmp", {"PIL"}, "src.png", R::Vips, nullptr},
      {"gimp_rle8.bmp", {"PIL"}, "src.png", R::Vips, nullptr},
      {"im_palette4.bmp", {"convert", "SRC", "-colors", "16", "BMP3:OUT"}, "src.png", R::Pil, "RGB"},
      {"im_565.bmp", {"convert", "SRC", "-define", "bmp:subtype=RGB565", "OUT"}, "src.png", R::Pil, "RGB"},
      {"im_alpha.bmp", {"convert", "SRC", "OUT"}, "src_alpha.png", R::Pil, "RGBA"},
      {"im_os2.bmp", {"convert", "SRC", "BMP2:OUT"}, "src.png", R::Pil, "RGB"},
      {"pil_gray.bmp", {"PIL"}, "src.png", R::Pil, "L"},
      {"pil_1bit.bmp", {"PIL"}, "src.png", R::Pil, "L"},
      {"pil_palette.bmp", {"PIL"}, "src.png", R::Pil, "RGB"},
      // PIL reads back its 32-bit files without their alpha, so they hold
      // none of 0, under which documents keep no colour.
      {"pil_rgba.bmp", {"PIL"}, "src_alpha.png", R::Pil, "RGB"},
  };
  return list;
}

bool real_file_peers_installed(const RealFile& file) {
  // real_files.py draws every source picture with PIL and numpy.
  if (!korvi::testing::python_imports("PIL") || !korvi::testing::python_imports("numpy")) return false;
  const std::string_view name = file.name;
  const std::string& maker = file.command[0];
  // A command that is not PIL is itself the program to look for. For PIL rows the prefix of the
  // name tells which further tool is needed; without a known prefix PIL and numpy are enough.
  bool writer = true;
  if (maker != "PIL") {
    writer = korvi::testing::program_on_path(maker);
  } else if (name.starts_with("gimp_")) {
    writer = korvi::testing::program_on_path("gimp-console");
  } else if (name.starts_with("tf_")) {
    writer = korvi::testing::python_imports("tifffile");
  } else if (name.starts_with("pt_")) {
    writer = korvi::testing::python_imports("psd_tools");
  }
  // Having the writer is not enough: the program that decodes the reference must be there too. For
  // Pil that was checked at the top.
  switch (file.reference) {
    case Reference::Pil: return writer;
    case Reference::Vips: return writer && korvi::testing::program_on_path("vips");
    case Reference::Tifffile: return writer && korvi::testing::python_imports("tifffile");
    case Reference::PsdTools: return writer && korvi::testing::python_imports("psd_tools");
  }
  return false;
}

std::filesystem::path corpus_folder(std::string* why) { return Corpus::shared().folder(why); }

std::filesystem::path output_folder(std::string* why) { return Corpus::shared().output(why); }

bool read_pam(const std::filesystem::path& path, ReferenceImage* out) { return parse_pam(read(path), out); }

bool psd_peer_installed(PsdPeer peer) {
  switch (peer) {
    case PsdPeer::PsdTools: return korvi::testing::python_imports("psd_tools");
    case PsdPeer::Gimp: return korvi::testing::program_on_path("gimp-console");
    case PsdPeer::ImageMagick:
      return korvi::testing::program_on_path("convert") && korvi::testing::program_on_path("identify");
  }
  return false;
}

bool psd_peer_tree(const std::filesystem::path& psd, PsdPeer peer, std::string* json, std::string* why) {
  // Both arrays are indexed by the value of PsdPeer, so their order must follow the enumerators:
  // psd-tools, GIMP, ImageMagick.
  static constexpr const char* kCommands[] = {"psdtree", "gimptree", "imtree"};
  static constexpr const char* kNames[] = {"psd-tools", "GIMP", "ImageMagick"};
  const auto index = static_cast<std::size_t>(peer);
  std::filesystem::path out = psd;
  // Appends to the file name without a separator: gimp_layers.psd gives
  // gimp_layers.psd.gimptree.json, so each peer has a result of its own.
  out += std::string(".") + kCommands[index] + ".json";
  const auto run = [&](std::string* error) {
    return korvi::testing::run_program({kPython, script(), kCommands[index], psd.string(), out.string()}, {}, error);
  };
  std::string error;
  // A corpus file is read once for the run; the files a test writes, each time.
  Corpus& corpus = Corpus::shared();
  const bool read_it = corpus.is_corpus_file(psd) ? corpus.once(out.filename().string(), &error, run) : run(&error);
  if (!read_it) {
    platform::set_error(why, std::string(kNames[index]) + " could not read " + psd.filename().string() + ": " + error);
    return false;
  }
  const Bytes bytes = read(out);
  json->assign(bytes.begin(), bytes.end());
  return true;
}

// Looks through the lists in order and returns the first match, a reference into a static list
// that stays valid after the call. An unknown name is a mistake in the calling test and aborts the
// process.
const RealFile& real_file(const std::string& name) {
  for (const auto* list : {&real_files(), &tiff_files(), &layered_files(), &bmp_files()}) {
    for (const RealFile& f : *list) {
      if (name == f.name) return f;
    }
  }
  std::abort();
}

std::filesystem::path real_file_path(const RealFile& file, std::string* why) {
  Corpus& corpus = Corpus::shared();
  // A failed file is kept as an empty path, so its command is not run again; the reason given is
  // then a general one.
  if (const auto it = corpus.made.find(file.name); it != corpus.made.end()) {
    if (it->second.empty() && why) *why = std::string(file.name) + " could not be written";
    return it->second;
  }
  // Has to come before the commands: it makes the source pictures that SRC is replaced by.
  const std::filesystem::path& dir = corpus.folder(why);
  if (dir.empty()) return {};
  const std::filesystem::path out = dir / file.name;
  std::vector<std::string> argv;
  if (file.command[0] == "PIL") {
    argv = {kPython, script(), "make", file.name, dir.string()};
  } else {
    // A missing program is not recorded in `made`, so this check is repeated at the next call.
    if (!korvi::testing::program_on_path(file.command[0])) {
      platform::set_error(why, file.command[0] + " is not installed");
      return {};
    }
    for (std::string arg : file.command) {
      if (arg == "SRC") arg = (dir / file.source).string();
      if (arg == "OUT") arg = out.string();
      // "BMP3:OUT" has 8 characters; the first 5, "BMP3:", stay and the path follows.
      if (arg.ends_with(":OUT")) arg = arg.substr(0, arg.size() - 3) + out.string();
      // The table gives the profile by its bare name; it is looked for beside the source pictures.
      if (arg == "srgb.icc") arg = (dir / arg).string();
      argv.push_back(arg);
    }
  }
  // A program can report success and write nothing, so the file has to exist as well. The reason
  // from `once` is dropped; the sentence below takes its place.
  const bool ok = corpus.once(file.name, nullptr, [&](std::string*) {
    return korvi::testing::run_program(argv) && std::filesystem::exists(out);
  });
  corpus.made[file.name] = ok ? out : std::filesystem::path();
  if (!ok) {
    platform::set_error(why, argv[0] + " could not write " + file.name);
    return {};
  }
  return out;
}

bool reference_image(const RealFile& file, ReferenceImage* out, std::string* why) {
  Corpus& corpus = Corpus::shared();
  if (const auto it = corpus.decoded.find(file.name); it != corpus.decoded.end()) {
    if (!it->second && why) *why = "the reference program could not decode " + std::string(file.name);
    if (it->second) *out = *it->second;
    return it->second.has_value();
  }
  const std::filesystem::path path = real_file_path(file, why);
  if (path.empty()) return false;
  std::filesystem::path decoded = path;
  std::vector<std::string> argv;
  if (file.reference == Reference::Pil) {
    decoded += ".ref.pam";
    // pil_mode must not be null here, because a std::string is built from it.
    argv = {kPython, script(), "decode", path.string(), file.pil_mode, decoded.string()};
  } else if (file.reference == Reference::Tifffile) {
    decoded += ".ref.pam";
    argv = {kPython, script(), "tfdecode", path.string(), decoded.string()};
  } else {
    if (!korvi::testing::program_on_path("vips")) {
      platform::set_error(why, "vips is not installed (libvips-tools)");
      return false;
    }
    decoded += ".ref.v";
    argv = {"vips", "copy", path.string(), decoded.string()};
  }
  ReferenceImage image;
  // The decoded file is made once for the run, but each process parses it for itself. The && keeps
  // the parser from reading a file that was not written. Vips writes its own format, the script
  // PAM.
  const bool ok = corpus.once(decoded.filename().string(), nullptr,
                              [&](std::string*) { return korvi::testing::run_program(argv); }) &&
                  (file.reference == Reference::Vips ? parse_vips(read(decoded), &image)
                                                     : parse_pam(read(decoded), &image));
  // Stored as a copy before `image` is moved into *out; the other way round the remembered picture
  // would have lost its samples.
  corpus.decoded[file.name] = ok ? std::optional<ReferenceImage>(image) : std::nullopt;
  if (!ok) {
    platform::set_error(why, argv[0] + " could not decode " + file.name);
    return false;
  }
  *out = std::move(image);
  return true;
}

}  // namespace fixtures
