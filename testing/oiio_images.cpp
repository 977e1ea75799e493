/*
 * Moves pictures between memory and image files by running a peer program, with raw float samples
 * passed through a scratch file next to the image. Reading lets the peer fill the scratch file and
 * then parses it; writing fills it first and then starts the peer.
 */
#include "testing/oiio_images.h"

#include <fstream>
#include <sstream>

#include "testing/programs.h"
#include "korvi_build_paths.h"

namespace korvi::testing {
namespace {

std::filesystem::path scratch(const std::filesystem::path& beside, const char* suffix) {
  return beside.string() + suffix;
}

}  // namespace

bool oiio_read(const std::filesystem::path& file, FloatImage* image, std::string* error) {
  const std::filesystem::path dump = scratch(file, ".oiio-samples");
  if (!run_program({KORVI_OIIO_PEER, "read", file.string(), dump.string()}, {}, error)) return false;
  std::ifstream in(dump, std::ios::binary);
  std::string header;
  std::getline(in, header);
  // A first line of "64 48 3" gives 9216 samples, so 36864 bytes must follow it.
  std::istringstream(header) >> image->width >> image->height >> image->channels;
  image->samples.resize(std::size_t(image->width) * image->height * image->channels);
  in.read(reinterpret_cast<char*>(image->samples.data()), std::streamsize(image->samples.size() * sizeof(float)));
  // A read that comes up short sets the stream's fail state, so this catches a truncated dump.
  const bool ok = bool(in);
  in.close();
  std::filesystem::remove(dump);
  if (!ok && error) *error = "the peer's samples of " + file.string() + " are cut short";
  return ok;
}

bool oiio_write(const std::filesystem::path& file, const std::string& format, const FloatImage& image, bool half,
                std::string* error) {
  const std::filesystem::path dump = scratch(file, ".oiio-samples");
  {
    // The inner scope closes the stream, flushing the samples to disk before the peer opens the
    // file.
    std::ofstream out(dump, std::ios::binary);
    out.write(reinterpret_cast<const char*>(image.samples.data()),
              std::streamsize(image.samples.size() * sizeof(float)));
  }
  const bool ok = run_program({KORVI_OIIO_PEER, "write", file.string(), format, std::to_string(image.width),
                               std::to_string(image.height), std::to_string(image.channels), half ? "half" : "float",
                               dump.string()},
                              {}, error);
  std::filesystem::remove(dump);
  return ok;
}

}  // namespace korvi::testing
