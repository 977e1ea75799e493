#pragma once

// Files written by other programs with their everyday settings (PIL,
// ImageMagick's convert, vips), each with the decoding of a reference
// program (PIL or vips). They are made on first use into one private folder
// per test program run and shared by every test of the run; with
// KORVI_REAL_FILES_DIR set, into that existing folder, which is kept (the
// import fuzzer takes its seeds from there).

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace fixtures {

enum class Reference { Pil, Vips };

struct RealFile {
  const char* name;  // the file's name, also the test's label
  // The program and its arguments; "SRC" and "OUT" stand for the source
  // picture and the file made. A first word "PIL" has real_files.py write
  // the file itself.
  std::vector<std::string> command;
  const char* source;  // the source picture: src.png, src_alpha.png, src16.pam or src16_alpha.pam
  Reference reference;
  const char* pil_mode;  // the PIL mode the reference decodes to (PIL references only)
  // Only the transparency is compared: ImageMagick stores a PSD composite's
  // colours unmatted, while its readers (OpenImageIO's, ImageMagick's own)
  // take them as matted with white.
  bool alpha_only = false;
};

// GoogleTest names a case by its file.
inline void PrintTo(const RealFile& file, std::ostream* out) { *out << file.name; }

// Every file of the corpus.
const std::vector<RealFile>& real_files();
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

// The reference program's decoding of the file; false with `*why` when the
// program is not installed or could not read it.
bool reference_image(const RealFile& file, ReferenceImage* out, std::string* why);

}  // namespace fixtures
