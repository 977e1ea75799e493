// OpenImageIO as a peer program of the tests: reading or writing through it
// in a child process keeps its two hundred libraries out of every test
// program, which otherwise loads them at each of its thousands of starts.
//   korvi_oiio_peer read IN OUT                 OUT: "w h c\n" then float32 samples
//   korvi_oiio_peer write OUT FORMAT W H C TYPE IN    IN: float32 samples; TYPE half or float

#include <OpenImageIO/imageio.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

int fail(const std::string& why) {
  std::fprintf(stderr, "korvi_oiio_peer: %s\n", why.c_str());
  return 1;
}

int read_image(const std::string& in_path, const std::string& out_path) {
  auto in = OIIO::ImageInput::open(in_path);
  if (!in) return fail("cannot open " + in_path + ": " + OIIO::geterror());
  const OIIO::ImageSpec spec = in->spec();
  std::vector<float> samples(std::size_t(spec.width) * spec.height * spec.nchannels);
  if (!in->read_image(0, 0, 0, spec.nchannels, OIIO::TypeDesc::FLOAT, samples.data()))
    return fail("cannot read " + in_path + ": " + in->geterror());
  in->close();
  std::ofstream out(out_path, std::ios::binary);
  out << spec.width << ' ' << spec.height << ' ' << spec.nchannels << '\n';
  out.write(reinterpret_cast<const char*>(samples.data()), std::streamsize(samples.size() * sizeof(float)));
  return out ? 0 : fail("cannot write " + out_path);
}

int write_image(const std::vector<std::string>& a) {
  const std::string& out_path = a[0];
  const int width = std::stoi(a[2]), height = std::stoi(a[3]), channels = std::stoi(a[4]);
  const OIIO::TypeDesc type = a[5] == "half" ? OIIO::TypeDesc::HALF : OIIO::TypeDesc::FLOAT;
  std::vector<float> samples(std::size_t(width) * height * channels);
  std::ifstream in(a[6], std::ios::binary);
  in.read(reinterpret_cast<char*>(samples.data()), std::streamsize(samples.size() * sizeof(float)));
  if (!in) return fail("cannot read the samples in " + a[6]);
  auto out = OIIO::ImageOutput::create(a[1]);
  if (!out) return fail("no writer for " + a[1]);
  if (!out->open(out_path, OIIO::ImageSpec(width, height, channels, type)))
    return fail("cannot open " + out_path + ": " + out->geterror());
  if (!out->write_image(OIIO::TypeDesc::FLOAT, samples.data())) return fail("cannot write: " + out->geterror());
  return out->close() ? 0 : fail("cannot finish " + out_path);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> a(argv + 1, argv + argc);
  if (a.size() == 3 && a[0] == "read") return read_image(a[1], a[2]);
  if (a.size() == 8 && a[0] == "write") return write_image({a.begin() + 1, a.end()});
  return fail("usage: read IN OUT | write OUT FORMAT W H C half|float IN");
}
