#pragma once

// Camera-raw files for the tests: DNGs written by python3-tifffile from real
// photographs made linear mosaics (tools/make_dng.py), each once per test
// program run, in a private folder. Debian ships no raw files of its own.

#include <filesystem>
#include <string>
#include <vector>

namespace rawtest {

struct DngFixture {
  std::filesystem::path dng;
  std::filesystem::path truth;  // the expected linear sRGB picture of the developed area
  std::filesystem::path jpeg;   // the embedded preview, when the fixture has one
};

// The fixture of that name (see the table in dng_fixtures.cpp), made on first
// use; null with the reason when it cannot be made here (a tool is absent).
const DngFixture* dng_fixture(const std::string& name, std::string* reason);

// A linear float RGB picture, rows top down.
struct FloatPicture {
  int width = 0, height = 0;
  std::vector<float> rgb;
  const float* at(int x, int y) const { return rgb.data() + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3; }
};

bool read_truth(const std::filesystem::path& file, FloatPicture* out);

// The photograph fixtures are made from, or empty when it is not installed.
std::filesystem::path photograph(const std::string& name = "coffee.png");

// Debian's Python with numpy, PIL and tifffile.
inline constexpr const char* kPython = "/usr/bin/python3";

// A private folder for a test program's files, kept for the whole run.
const std::filesystem::path& scratch_dir();

// Installs a lens database of one file holding `xml` (after the once-only
// discovery, which would otherwise install the resources later).
void install_lens_database(const std::string& name, const std::string& xml);
// Installs Debian's lensfun files (liblensfun-data-v1) as the lens database,
// in name order; the list, empty (nothing installed) when they are absent.
std::vector<std::string> install_debian_lens_files();

// Real camera files from the folder named by KORVI_RAW_SAMPLES, else from the
// build's KORVI_RAW_SAMPLES folder.
std::vector<std::filesystem::path> real_camera_files();

// Peers that develop a camera file at neutral settings into a 16-bit TIFF:
// dcraw_emu (linear sRGB at the camera's white balance), darktable-cli
// (no tone workflow) and rawtherapee-cli (its neutral values), both sRGB.
struct PeerDevelop {
  const char* program;
  bool linear;  // the TIFF holds linear light
};
inline constexpr PeerDevelop kPeerDevelops[] = {{"dcraw_emu", true}, {"darktable-cli", false}, {"rawtherapee-cli", false}};

// The peer's develop of `file`, made once per test program run and shared by
// the tests that compare with it; empty with the reason when the peer ran
// and failed (`ran` false when it is not installed).
std::filesystem::path peer_develop(const PeerDevelop& peer, const std::filesystem::path& file, bool* ran,
                                   std::string* why);

}  // namespace rawtest

namespace rawtest {

// Reads a binary PPM (8 or 16 bits) as floats of 0..1.
bool read_ppm(const std::string& bytes, FloatPicture* out);

// sRGB-encoded PSNR in dB of `picture` against `truth` after the best global
// gain, over pixels whose truth stays below `clip` in every channel and
// `border` pixels away from the edges.
double encoded_psnr(const FloatPicture& picture, const FloatPicture& truth, int border = 6, float clip = 0.95f,
                    double* gain = nullptr);

}  // namespace rawtest
