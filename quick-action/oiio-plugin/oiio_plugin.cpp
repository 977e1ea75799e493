// The OpenImageIO reader the Quick Action loads on first use. Nothing but
// these two functions is exported; exceptions never leave them.

#include <OpenImageIO/imageio.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "quick-action/codecs/oiio_plugin_abi.h"

namespace {

constexpr int kMaxCountedImages = 1000;

void say(char* message, std::size_t size, const std::string& text) {
  if (message && size > 0) std::snprintf(message, size, "%s", text.c_str());
}

// The formats the Quick Action hands over, by OpenImageIO's names. Only
// their readers are tried: OpenImageIO's own search goes on to every reader
// it has, DICOM's among them, whose parser recurses into nested sequences
// without a bound.
constexpr const char* kHandedOver[] = {"raw", "ico", "openexr", "psd", "hdr", "pnm", "jpeg2000", "targa"};

bool handed_over(std::string_view format) {
  for (const char* name : kHandedOver) {
    if (format == name) return true;
  }
  return false;
}

// Of the formats handed over, the one whose extensions hold the file's.
std::string named_format(const char* path) {
  std::string extension = std::filesystem::path(path).extension().string();
  if (extension.empty()) return {};
  extension.erase(0, 1);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const auto& [format, extensions] : OIIO::get_extension_map()) {
    if (handed_over(format) && std::find(extensions.begin(), extensions.end(), extension) != extensions.end()) {
      return format;
    }
  }
  return {};
}

// The reader the name points at, then the others that take the content.
// Readers are made by format name: made for a path, OpenImageIO searches
// all its readers at once.
std::unique_ptr<OIIO::ImageInput> open_input(const char* path, char* message, std::size_t size) {
  OIIO::ImageSpec config;
  config.attribute("oiio:UnassociatedAlpha", 1);
  std::string why;
  const auto opened = [&](const std::string& format, bool named) -> std::unique_ptr<OIIO::ImageInput> {
    std::unique_ptr<OIIO::ImageInput> input = OIIO::ImageInput::create(format, false, &config);
    if (!input || (!named && !input->valid_file(path))) return nullptr;
    OIIO::ImageSpec spec;
    if (input->open(path, spec, config)) return input;
    if (why.empty()) why = input->geterror();
    return nullptr;
  };
  const std::string named = named_format(path);
  if (!named.empty()) {
    if (auto input = opened(named, true)) return input;
  }
  for (const char* format : kHandedOver) {
    if (named == format) continue;
    if (auto input = opened(format, false)) return input;
  }
  OIIO::geterror();  // the readers' own notes
  say(message, size, why.empty() ? "unreadable data" : why);
  return nullptr;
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
