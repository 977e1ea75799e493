#pragma once

// Files written by other programs with their everyday settings (PIL,
// ImageMagick's convert, vips, tiffcp, python3-tifffile, GIMP), each with
// the decoding of a reference program (PIL, vips, tifffile or psd-tools).
// Each is made once for the whole test run, on first use, and shared by
// every test process (testing/shared_fixtures.h); with KORVI_REAL_FILES_DIR
// set, in that existing folder, which is kept (the import fuzzer takes its
// seeds from there).

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace fixtures {

enum class Reference { Pil, Vips, Tifffile, PsdTools };

struct RealFile {
  const char* name;  // the file's name, also the test's label
  // The program and its arguments; "SRC" and "OUT" stand for the source
  // picture and the file made, "BMP3:OUT" for the file made in ImageMagick's
  // named format. A first word "PIL" has real_files.py write the file itself
  // (with PIL, tifffile or GIMP).
  std::vector<std::string> command;
  // The source picture: src.png, src_alpha.png, src16.pam, src16_alpha.pam,
  // or the uncompressed TIFFs src.tif, src16.tif, src_alpha.tif.
  const char* source;
  Reference reference;
  const char* pil_mode;  // the PIL mode the reference decodes to (PIL references only)
  // Only the transparency is compared: ImageMagick stores a PSD composite's
  // colours unmatted, while its readers (OpenImageIO's, ImageMagick's own)
  // take them as matted with white.
  bool alpha_only = false;
};

// GoogleTest names a case by its file.
inline void PrintTo(const RealFile& file, std::ostream* out) { *out << file.name; }
// The file's name as a test name: "im_tiled_tif".
inline std::string test_label(const RealFile& file) {
  std::string label = file.name;
  for (char& ch : label) {
    if (ch == '.') ch = '_';
  }
  return label;
}

// Flat images of every format the system decoder reads.
const std::vector<RealFile>& real_files();
// TIFF files of every kind the native reader meets, with tifffile as their
// reference.
const std::vector<RealFile>& tiff_files();
// PSD files from GIMP, ImageMagick and psd-tools (the prefix of the name
// says which), with psd-tools as their reference.
const std::vector<RealFile>& layered_files();
// BMP files of every kind the everyday writers make, with PIL as their
// reference.
const std::vector<RealFile>& bmp_files();
const RealFile& real_file(const std::string& name);

// Samples as the reference program decoded them, interleaved, top row first.
struct ReferenceImage {
  int width = 0;
  int height = 0;
  int channels = 0;
  int maxval = 255;  // 255 or 65535
  std::vector<std::uint16_t> samples;

  int at(int x, int y, int channel) const {
    return samples[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) *
                       static_cast<std::size_t>(channels) +
                   static_cast<std::size_t>(channel)];
  }
};

// The file, made on first request. Empty with `*why` when the program that
// writes it is not installed or failed.
std::filesystem::path real_file_path(const RealFile& file, std::string* why);
// Whether the programs that write the file and decode it for reference are
// installed, so that their failing is a failure of the test.
bool real_file_peers_installed(const RealFile& file);

// The reference program's decoding of the file; false with `*why` when the
// program is not installed or could not read it.
bool reference_image(const RealFile& file, ReferenceImage* out, std::string* why);

// The programs whose own reading of a PSD is compared with ours.
enum class PsdPeer { PsdTools, Gimp, ImageMagick };
// True when the program is there (psd-tools: Debian's python3 imports it).
bool psd_peer_installed(PsdPeer peer);
// The program's reading of a PSD or PSB: the JSON tree real_files.py
// psdtree, gimptree or imtree writes (bottom first; "pixels" names a PAM
// file beside it, read with read_pam; GIMP's adds the alpha "channels",
// psd-tools' the "alpha_names" listed). False with `*why` when the program
// failed on the file.
bool psd_peer_tree(const std::filesystem::path& psd, PsdPeer peer, std::string* json, std::string* why);
bool read_pam(const std::filesystem::path& path, ReferenceImage* out);

// The corpus folder with the source pictures in it, shared by every test
// process of the run and only read; empty with `*why`.
std::filesystem::path corpus_folder(std::string* why);
// Where a test writes files of its own (with KORVI_REAL_FILES_DIR, that
// folder, for the fuzzers' seeds); empty with `*why`.
std::filesystem::path output_folder(std::string* why);

}  // namespace fixtures
