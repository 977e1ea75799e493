// The OpenImageIO reader the Quick Action loads on first use. Nothing but
// these two functions is exported; exceptions never leave them.

#include <OpenImageIO/imageio.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "quick-action/codecs/oiio_plugin_abi.h"

namespace {

constexpr int kMaxCountedImages = 1000;

void say(char* message, std::size_t size, const std::string& text) {
  if (message && size > 0) std::snprintf(message, size, "%s", text.c_str());
}

std::unique_ptr<OIIO::ImageInput> open_input(const char* path, char* message, std::size_t size) {
  OIIO::ImageSpec config;
  config.attribute("oiio:UnassociatedAlpha", 1);
  auto input = OIIO::ImageInput::open(path, &config);
  if (!input) {
    std::string why = OIIO::geterror();
    if (why.empty()) why = "unreadable data";
    say(message, size, why);
  }
  return input;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int korvi_quick_action_oiio_count(const char* path, int* count,
                                                                                    char* message,
                                                                                    size_t message_size) {
  try {
    auto input = open_input(path, message, message_size);
    if (!input) return 0;
    int n = 1;
    while (n < kMaxCountedImages && input->seek_subimage(n, 0)) ++n;
    *count = n;
    return 1;
  } catch (const std::exception& e) {
    say(message, message_size, e.what());
    return 0;
  }
}

extern "C" __attribute__((visibility("default"))) int korvi_quick_action_oiio_read(const char* path,
                                                                                   KorviOiioSink* sink,
                                                                                   char* message,
                                                                                   size_t message_size) {
  try {
    auto input = open_input(path, message, message_size);
    if (!input) return 0;
    const OIIO::ImageSpec& spec = input->spec();
    const int available = spec.nchannels;
    if (available < 1 || spec.width < 1 || spec.height < 1 || spec.depth > 1) {
      say(message, message_size, "the image has an unsupported layout");
      return 0;
    }
    // Gray (and alpha) from one or two channels, else RGB and a fourth as alpha.
    const int colours = available >= 3 ? 3 : 1;
    const bool alpha = available == 2 || available >= 4 || spec.alpha_channel == colours;
    const int channels = colours + (alpha ? 1 : 0);
    const bool wide = spec.format != OIIO::TypeDesc::UINT8;
    const int premultiplied = alpha && spec.get_int_attribute("oiio:UnassociatedAlpha", 0) == 0 &&
                              spec.format.is_floating_point();
    const std::string space = spec.get_string_attribute("oiio:ColorSpace");
    const int linear = space == "Linear" || space == "linear" || space == "scene_linear" ? 1 : 0;
    const OIIO::ParamValue* icc = spec.find_attribute("ICCProfile");
    const unsigned char* icc_bytes = nullptr;
    std::size_t icc_size = 0;
    if (icc && icc->type().basetype == OIIO::TypeDesc::UINT8) {
      icc_bytes = static_cast<const unsigned char*>(icc->data());
      icc_size = static_cast<std::size_t>(icc->type().numelements());
    }
    unsigned char* pixels = sink->begin(sink->user, spec.width, spec.height, channels, wide ? 16 : 8, alpha ? 1 : 0,
                                        premultiplied, linear, icc_bytes, icc_size);
    if (!pixels) {
      say(message, message_size, "");
      return 0;
    }
    const bool ok = input->read_image(0, 0, 0, channels, wide ? OIIO::TypeDesc::UINT16 : OIIO::TypeDesc::UINT8, pixels);
    if (!ok) {
      std::string why = input->geterror();
      say(message, message_size, why.empty() ? "unreadable data" : why);
    }
    return ok ? 1 : 0;
  } catch (const std::exception& e) {
    say(message, message_size, e.what());
    return 0;
  }
}
