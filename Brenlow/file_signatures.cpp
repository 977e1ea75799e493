#include "Brenlow/file_signatures.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace {

constexpr std::array<std::string_view, 16> kHistoricalExtensions = {
    "pct", "pict", "tga", "targa", "iff", "ilbm", "lbm", "mac",
    "pntg", "macpaint", "pxr", "px01", "pixelpaint", "ct", "sct", "scan"};

constexpr std::array<std::string_view, 47> kFurtherRasterExtensions = {
    "hdr", "sgi", "rgb", "rgba", "bw", "pbm", "pgm", "ppm", "pnm", "pfm", "mpo", "ico",
    "cur", "icns", "dds", "ktx", "ktx2", "astc", "pvr", "atx", "dcm", "dicom", "ora", "xcf",
    "kra", "qoi", "jp2", "j2k", "jpf", "jpx", "jxl", "dpx", "cin", "pcx", "ras", "sun",
    "im1", "im8", "im24", "im32", "xbm", "xpm", "wbmp", "psp", "pspimage", "tub", "pdn"};

bool starts(std::string_view bytes, std::string_view prefix, std::size_t at = 0) {
  return bytes.size() >= at + prefix.size() && bytes.substr(at, prefix.size()) == prefix;
}

bool is_separator(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

// One signature test over the first bytes of a file.
struct Signature {
  std::string_view format;
  bool (*matches)(std::string_view head, std::string_view all);
};

bool pcx_header(std::string_view all, bool* reserved_set) {
  *reserved_set = false;
  if (all.size() <= 127 || static_cast<unsigned char>(all[0]) != 0x0A) return false;
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(all[i]); };
  unsigned version = byte(1), encoding = byte(2), bits = byte(3), reserved = byte(64), planes = byte(65);
  if (encoding > 1) return false;
  if (version != 0 && (version == 1 || version >= 6)) return false;
  if (bits != 1 && bits != 2 && bits != 4 && bits != 8) return false;
  if (planes < 1 || planes > 4) return false;
  *reserved_set = reserved != 0;
  return true;
}

// XPM and XBM are text; Latin-1 keeps every byte a character.
bool text_image(std::string_view all) {
  std::string_view text = all.substr(0, std::min<std::size_t>(all.size(), 4096));
  std::size_t first = 0;
  while (first < text.size() && is_separator(text[first])) ++first;
  text = text.substr(first);
  if (starts(text, "/*") && text.substr(0, 256).find("XPM") != std::string_view::npos) return true;
  if (starts(text, "#define") && text.find("_width") != std::string_view::npos) return true;
  return false;
}

const Signature kSignatures[] = {
    {"PSD", [](std::string_view h, std::string_view) { return starts(h, "8BPS"); }},
    {"BMP", [](std::string_view h, std::string_view) { return starts(h, "BM"); }},
    {"GIF", [](std::string_view h, std::string_view) { return starts(h, "GIF8"); }},
    {"TIFF", [](std::string_view h, std::string_view) { return looks_like_tiff(h); }},
    {"PNG", [](std::string_view h, std::string_view) { return starts(h, "\x89PNG"); }},
    {"JPEG", [](std::string_view h, std::string_view) { return starts(h, "\xFF\xD8\xFF"); }},
    {"WebP", [](std::string_view h, std::string_view) { return h.size() >= 12 && starts(h, "RIFF") && starts(h, "WEBP", 8); }},
    {"ISO media", [](std::string_view h, std::string_view) { return h.size() >= 12 && starts(h, "ftyp", 4); }},
    {"JPEG XL codestream", [](std::string_view h, std::string_view) { return starts(h, "\xFF\x0A"); }},
    {"JPEG XL container", [](std::string_view h, std::string_view) { return starts(h, std::string_view("\0\0\0\x0CJXL ", 8)); }},
    {"ICO", [](std::string_view h, std::string_view) {
       return h.size() > 6 && (starts(h, std::string_view("\0\0\1\0", 4)) || starts(h, std::string_view("\0\0\2\0", 4)));
     }},
    {"SGI", [](std::string_view h, std::string_view) { return starts(h, "\x01\xDA"); }},
    {"DDS", [](std::string_view h, std::string_view) { return starts(h, "DDS "); }},
    {"ICNS", [](std::string_view h, std::string_view) { return starts(h, "icns"); }},
    {"Radiance HDR", [](std::string_view h, std::string_view) { return starts(h, "#?"); }},
    {"Netpbm", [](std::string_view h, std::string_view) {
       return h.size() >= 3 && h[0] == 'P' && h[1] >= '1' && h[1] <= '6' && is_separator(h[2]);
     }},
    {"OpenEXR", [](std::string_view h, std::string_view) { return starts(h, "v/1\x01"); }},
    {"PVR", [](std::string_view h, std::string_view) { return starts(h, "PVR\x03") || starts(h, "\x03RVP"); }},
    {"KTX", [](std::string_view h, std::string_view) { return starts(h, "\xABKTX"); }},
    {"ASTC", [](std::string_view h, std::string_view) { return starts(h, "\x13\xAB\xA1\x5C"); }},
    {"DICOM", [](std::string_view, std::string_view all) { return all.size() > 131 && starts(all, "DICM", 128); }},
    {"OpenRaster", [](std::string_view, std::string_view all) {
       if (!starts(all, "PK\x03\x04") || all.size() < 54 || !starts(all, "mimetype", 30)) return false;
       std::string_view window = all.substr(38, std::min<std::size_t>(all.size() - 38, 96 - 38));
       return bytes_contain(window, "image/openraster") || bytes_contain(window, "application/x-krita");
     }},
    {"GIMP XCF", [](std::string_view h, std::string_view all) { return all.size() > 8 && starts(h, "gimp xcf "); }},
    {"QOI", [](std::string_view h, std::string_view) { return starts(h, "qoif"); }},
    {"Paint.NET", [](std::string_view h, std::string_view) { return starts(h, "PDN3"); }},
    {"PFM", [](std::string_view h, std::string_view) {
       return h.size() >= 3 && (starts(h, "PF") || starts(h, "Pf")) && is_separator(h[2]);
     }},
    {"DPX", [](std::string_view h, std::string_view) { return starts(h, "SDPX") || starts(h, "XPDS"); }},
    {"Sun raster", [](std::string_view h, std::string_view) { return starts(h, "\x59\xA6\x6A\x95"); }},
    {"Cineon", [](std::string_view h, std::string_view) { return starts(h, "\x80\x2A\x5F\xD7") || starts(h, "\xD7\x5F\x2A\x80"); }},
    {"JPEG 2000 codestream", [](std::string_view h, std::string_view) { return starts(h, "\xFF\x4F\xFF\x51"); }},
    {"JPEG 2000 file", [](std::string_view h, std::string_view) { return starts(h, std::string_view("\0\0\0\x0CjP  ", 8)); }},
    {"Paint Shop Pro", [](std::string_view, std::string_view all) {
       return all.size() > 26 && starts(all, "Paint Shop Pro Image File\x0A\x1A");
     }},
};

bool extension_in(std::string_view path, const std::string_view* first, const std::string_view* last) {
  std::size_t slash = path.find_last_of('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  std::size_t dot = name.find_last_of('.');
  if (dot == std::string_view::npos || dot + 1 >= name.size()) return false;
  std::string ext(name.substr(dot + 1));
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return std::find(first, last, std::string_view(ext)) != last;
}

}  // namespace

bool has_extension(std::string_view path, WexoExtensionSet set) {
  if (set == WexoExtensionSet::historical) {
    return extension_in(path, kHistoricalExtensions.data(), kHistoricalExtensions.data() + kHistoricalExtensions.size());
  }
  return extension_in(path, kFurtherRasterExtensions.data(),
                      kFurtherRasterExtensions.data() + kFurtherRasterExtensions.size());
}

bool looks_like_tiff(std::string_view bytes) {
  return starts(bytes, std::string_view("II*\0", 4)) || starts(bytes, std::string_view("MM\0*", 4));
}

bool looks_like_psd(std::string_view bytes) { return starts(bytes, "8BPS"); }

bool looks_like_raster_image(std::string_view bytes) {
  std::string_view head = bytes.substr(0, std::min<std::size_t>(bytes.size(), 12));
  if (head.size() < 4) return false;
  for (const Signature& signature : kSignatures) {
    if (signature.matches(head, bytes)) return true;
  }
  bool reserved_set = false;
  if (pcx_header(bytes, &reserved_set) && !reserved_set) return true;
  return text_image(bytes);
}

bool bytes_contain(std::string_view bytes, std::string_view pattern) {
  if (pattern.size() > bytes.size()) return false;
  return bytes.find(pattern) != std::string_view::npos;
}
