/*
 * Supplies the format lists for opening and exporting historical files, turns the text fields for
 * raw pixel data into usable options, and holds one pending open-as choice tied to a path. The
 * choice is returned for a matching file until it is replaced or cleared. The lists are built on
 * first use and then stay constant. The pending choice is shared by the whole process without a
 * lock, so its callers must not run at the same time.
 */
#include "Brenlow/doc-manager/WexoHistoricalFormatDesc.h"

#include <algorithm>
#include <charconv>
#include <system_error>

namespace brenlow {

namespace {

// Rows whose format is -1 are told apart by `native` in the open list and by `retro`, 0 to 4, in
// the export list. The automatic row has neither.
WexoHistoricalFormatDesc entry(int format, const char* title, const char* ext,
                               std::optional<std::string> native = std::nullopt,
                               std::optional<int> retro = std::nullopt) {
  return {format, title, ext, std::move(native), retro};
}

// A 32-bit signed decimal: an optional sign, then digits only.
std::optional<std::int32_t> parse_int32(const std::string& text) {
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  std::string_view digits(text);
  // from_chars takes a minus but no plus, so the plus is removed by hand. `minus` is then held
  // false, which makes "+-5" fail the digit test.
  const bool plus = !digits.empty() && digits.front() == '+';
  if (plus) digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  const bool minus = !plus && digits.front() == '-';
  if (minus ? digits.size() < 2 || !digit(digits[1]) : !digit(digits.front())) return std::nullopt;
  std::int32_t value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // Out-of-range numbers set an error, and "12x" stops before the end; both give nothing.
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

struct PendingChoice {
  std::filesystem::path url;
  WexoOpenAsChoice choice;
};
std::optional<PendingChoice>& pending() {
  static std::optional<PendingChoice> choice;
  return choice;
}

std::filesystem::path resolved(const std::filesystem::path& path) {
  std::error_code ec;
  // canonical() fails for a file that does not exist. The path as given is then used, so two
  // identical spellings still match.
  std::filesystem::path real = std::filesystem::canonical(path, ec);
  return ec ? path : real;
}

}  // namespace

const std::vector<WexoHistoricalFormatDesc>& open_as_formats() {
  static const std::vector<WexoHistoricalFormatDesc> list = {
      entry(-1, "Automatic (by extension)", ""),
      entry(11, "Targa (TGA)", "tga"),
      entry(9, "Raw pixel data (headerless)…", "raw"),
      entry(-1, "PCX (ZSoft Paintbrush)", "pcx", "org.korvi.pcx"),
      entry(-1, "Sun Raster", "ras", "org.korvi.sunraster"),
      entry(-1, "X BitMap (XBM)", "xbm", "org.korvi.xbm"),
      entry(-1, "X PixMap (XPM)", "xpm", "org.korvi.xpm"),
      entry(-1, "Wireless Bitmap (WBMP)", "wbmp", "org.korvi.wbmp"),
      entry(-1, "Paint Shop Pro (PSP)", "pspimage", "com.corel.paintshoppro.image"),
      entry(-1, "Paint.NET (PDN)", "pdn", "com.getpaint.pdn"),
  };
  return list;
}

const std::vector<WexoHistoricalFormatDesc>& export_historical_formats() {
  static const std::vector<WexoHistoricalFormatDesc> list = {
      entry(11, "Targa (TGA)", "tga"),
      entry(9, "Raw pixel data (headerless)", "raw"),
      entry(-1, "PCX (ZSoft Paintbrush)", "pcx", std::nullopt, 0),
      entry(-1, "Sun Raster", "ras", std::nullopt, 1),
      entry(-1, "X BitMap (XBM, 1-bit)", "xbm", std::nullopt, 2),
      entry(-1, "X PixMap (XPM, ≤ 256 colours)", "xpm", std::nullopt, 3),
      entry(-1, "Wireless Bitmap (WBMP, 1-bit)", "wbmp", std::nullopt, 4),
  };
  return list;
}

const std::vector<WexoRawMode>& raw_mode_list() {
  // The order is part of the interface: raw_options_from_fields() picks by row, so row 2 means
  // CMYK.
  static const std::vector<WexoRawMode> list = {
      {"RGB", photodoc::Mode::RGB},         {"Grayscale", photodoc::Mode::Grayscale},
      {"CMYK", photodoc::Mode::CMYK},       {"Indexed", photodoc::Mode::Indexed},
      {"Multichannel", photodoc::Mode::Multichannel}, {"Bitmap", photodoc::Mode::Bitmap},
  };
  return list;
}

photodoc::HistoricalRawOptions raw_options_from_fields(const std::string& width, const std::string& height,
                                                       const std::string& channels, const std::string& header,
                                                       int mode_row, bool interleaved) {
  photodoc::HistoricalRawOptions options;
  // Unreadable text and an out-of-range number are treated differently. A width of "abc", or one
  // too large for 32 bits, becomes 512, while "0" is raised to 1. In the same way 40 channels
  // become 16, and a negative header becomes 0.
  options.cols = std::max(parse_int32(width).value_or(512), 1);
  options.rows = std::max(parse_int32(height).value_or(512), 1);
  options.channels = std::clamp(parse_int32(channels).value_or(3), 1, 16);
  options.header_bytes = std::max(parse_int32(header).value_or(0), 0);
  options.interleaved = interleaved;
  const auto& modes = raw_mode_list();
  // A row of -1, as when nothing is selected, gives RGB, and a row past the end gives Bitmap.
  options.mode = modes[static_cast<std::size_t>(std::clamp(mode_row, 0, static_cast<int>(modes.size()) - 1))].mode;
  return options;
}

void set_pending_open_as_choice(const std::filesystem::path& url, WexoOpenAsChoice choice) {
  // Replaces any earlier choice, so only the latest file has one.
  pending() = PendingChoice{url, std::move(choice)};
}

void clear_pending_open_as_choice() { pending().reset(); }

std::optional<WexoOpenAsChoice> pending_open_as_choice(const std::optional<std::filesystem::path>& url) {
  if (!pending() || !url) return std::nullopt;
  // The plain comparison comes first and spares the file system. Resolving both paths then matches
  // a link or a relative spelling of the same file. The choice is copied out and stays pending, so
  // clearing it is up to the caller.
  if (*url == pending()->url || resolved(*url) == resolved(pending()->url)) return pending()->choice;
  return std::nullopt;
}

}  // namespace brenlow
