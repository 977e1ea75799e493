#include "SkiaBridge/WexoDivuzSaveFormat.h"

#include <cctype>

#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "platform/log.h"

namespace skiabridge {

namespace {

using K = WexoDivuzWriterKind;
using M = photodoc::Mode;

// The prefix of the type identifiers the application declares itself.
std::string private_type(const char* word) { return std::string("org.korvi.brenlow.") + word; }

struct Holds {
  bool layers, alpha, extras, gray, deep;
};
struct Options {
  bool lossy = false, paletted = false, quality = false, lossless = false, deepLossless = false;
  std::vector<int> depths = {};
  bool log = false, gain = false;
};

WexoDivuzSaveFormat row(const char* title, std::string uti, const char* ext, std::vector<std::string> alt,
                        WexoDivuzWriter writer, Holds holds, Options options = {}, std::vector<M> keeps = {},
                        bool in_place = true) {
  WexoDivuzSaveFormat f;
  f.uti = std::move(uti);
  f.ext = ext;
  f.altExts = std::move(alt);
  f.title = title;
  f.writer = writer;
  f.holdsLayers = holds.layers;
  f.holdsAlpha = holds.alpha;
  f.holdsExtras = holds.extras;
  f.holdsGray = holds.gray;
  f.holds16Bit = holds.deep;
  f.lossyPixels = options.lossy;
  f.paletted = options.paletted;
  f.needsQuality = options.quality;
  f.supportsLossless = options.lossless;
  f.deepNeedsLossless = options.deepLossless;
  f.bitDepthChoices = std::move(options.depths);
  f.supportsLogTransfer = options.log;
  f.supportsGainMap = options.gain;
  f.keepsModes = std::move(keeps);
  f.inPlace = in_place;
  return f;
}

WexoDivuzWriter w(K kind) { return {kind, false, 0}; }
WexoDivuzWriter historical(int format) { return {K::historical, false, format}; }
WexoDivuzWriter retro(int format) { return {K::nativeRetro, false, format}; }

std::vector<WexoDivuzSaveFormat> build_all() {
  const Holds all5{true, true, true, true, true};
  const Holds none{false, false, false, false, false};
  const Holds gray{false, false, false, true, false};
  const Holds alpha{false, true, false, false, false};
  const Holds gray16{false, false, false, true, true};
  Options lossy_q;
  lossy_q.lossy = lossy_q.quality = true;
  Options lossy_q_gain = lossy_q;
  lossy_q_gain.gain = true;
  Options lossy_q_ll = lossy_q;
  lossy_q_ll.lossless = true;
  Options pdf = lossy_q_ll;
  pdf.deepLossless = true;
  Options gif;
  gif.lossy = gif.paletted = true;
  Options dpx;
  dpx.depths = {8, 10, 12, 16};
  dpx.log = true;
  return {
      row("TIFF", "public.tiff", "tiff", {"tif"}, w(K::nativeTIFF), all5),
      row("PSD", "com.adobe.photoshop-image", "psd", {}, w(K::nativePSD), all5),
      row("PSB (Large Document Format)", "com.adobe.photoshop-large-image", "psb", {}, w(K::nativePSB), all5),
      row("OpenRaster", "org.openraster.ora", "ora", {}, w(K::nativeORA), {true, true, false, false, false}),
      row("PNG", "public.png", "png", {}, w(K::imageIO), {false, true, false, true, true}),
      row("JPEG", "public.jpeg", "jpg", {"jpeg", "jpe", "jfif"}, w(K::imageIO), none, lossy_q_gain),
      row("GIF", "com.compuserve.gif", "gif", {}, w(K::imageIO), alpha, gif),
      row("BMP", "com.microsoft.bmp", "bmp", {"dib"}, w(K::imageIO), none),
      row("HEIC", "public.heic", "heic", {"heif", "hif"}, w(K::imageIO), alpha, lossy_q_gain),
      row("WebP", "org.webmproject.webp", "webp", {}, w(K::nativeWebP), alpha, lossy_q_ll),
      row("JPEG XL", "public.jpeg-xl", "jxl", {}, w(K::nativeJXL), {false, true, false, true, true}, lossy_q_ll),
      row("AVIF", "public.avif", "avif", {}, w(K::imageIO), {false, true, false, false, true}, lossy_q),
      row("OpenEXR", "com.ilm.openexr-image", "exr", {}, w(K::imageIO), {false, true, false, false, true}),
      row("JPEG 2000", "public.jpeg-2000", "jp2", {"j2k", "jpf", "jpx"}, w(K::imageIO), alpha, lossy_q),
      row("PNM", "public.pbm", "ppm", {"pgm", "pbm", "pnm"}, w(K::imageIO), gray16),
      row("QOI", private_type("qoi"), "qoi", {}, w(K::nativeQOI), alpha),
      row("Portable Float Map", private_type("pfm"), "pfm", {}, w(K::nativePFM), gray16),
      row("DPX", private_type("dpx"), "dpx", {}, {K::nativeDPX, false, 0}, gray16, dpx),
      row("Cineon", private_type("cineon"), "cin", {}, {K::nativeDPX, true, 0}, gray16, dpx),
      row("Raster PDF", "com.adobe.pdf", "pdf", {}, w(K::nativePDF), {false, true, false, true, true}, pdf, {},
          false),
      row("Targa", "com.truevision.tga-image", "tga", {"icb", "vda", "vst"}, historical(11), alpha),
      row("PICT", "com.apple.pict", "pct", {"pict"}, historical(5), none),
      row("Pixar", private_type("pixar"), "pxr", {}, historical(7), none),
      row("EPS", "com.adobe.encapsulated-postscript", "eps", {"epsf"}, historical(3), none, {}, {}, false),
      row("Raw pixel data", private_type("raw"), "raw", {}, historical(9), none, {}, {}, false),
      row("PCX", private_type("pcx"), "pcx", {}, retro(0), gray, {}, {M::Bitmap, M::Indexed}),
      row("Sun Raster", private_type("sunraster"), "ras", {"sun", "im1", "im8", "im24", "im32"}, retro(1), gray, {},
          {M::Bitmap, M::Indexed}),
      row("X BitMap", "public.xbitmap-image", "xbm", {}, retro(2), gray, {}, {M::Bitmap}),
      row("X PixMap", private_type("xpm"), "xpm", {"pm"}, retro(3), alpha),
      row("Wireless Bitmap", private_type("wbmp"), "wbmp", {}, retro(4), gray, {}, {M::Bitmap}),
      row("IFF / ILBM", private_type("iff"), "iff", {"ilbm", "lbm"}, historical(1), gray, {}, {M::Bitmap, M::Indexed}),
      row("MacPaint", "com.apple.macpaint-image", "pntg", {"mac", "macpaint"}, historical(4), gray, {}, {M::Bitmap}),
      row("PixelPaint", private_type("pixelpaint"), "px01", {"pixelpaint"}, historical(8), gray, {},
          {M::Bitmap, M::Indexed}),
      row("Scitex CT", private_type("scitex"), "ct", {"sct"}, historical(10), gray, {}, {M::CMYK}),
      row("ThunderScan", private_type("thunderscan"), "scan", {}, historical(12), gray, {}, {M::Bitmap}),
  };
}

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

const std::vector<WexoDivuzSaveFormat>& WexoDivuzSaveFormat::all() {
  static const std::vector<WexoDivuzSaveFormat> rows = build_all();
  return rows;
}

bool WexoDivuzSaveFormat::writer_available(const WexoDivuzSaveFormat& row) {
  switch (row.writer.kind) {
    case K::nativeTIFF:
    case K::nativePSD:
    case K::nativePSB:
    case K::nativeORA:
    case K::nativeWebP:
    case K::nativeJXL:
    case K::nativeQOI:
    case K::nativePFM:
    case K::nativeDPX:
      return true;
    case K::nativeRetro:
    case K::nativePDF:
      return true;
    case K::historical:
      // Of the historical codes only Targa and raw pixel data are written;
      // the others always refuse and are listed nowhere.
      return row.writer.format == 9 || row.writer.format == 11;
    case K::imageIO:
      return FileRoad::imageIOCanWriteType(row.uti);
    default:
      return false;
  }
}

const std::vector<WexoDivuzSaveFormat>& WexoDivuzSaveFormat::available() {
  static const std::vector<WexoDivuzSaveFormat> rows = [] {
    std::vector<WexoDivuzSaveFormat> out;
    for (const WexoDivuzSaveFormat& row : all()) {
      if (writer_available(row)) out.push_back(row);
    }
    return out;
  }();
  return rows;
}

const std::vector<WexoDivuzSaveFormat>& WexoDivuzSaveFormat::inPlaceFormats() {
  static const std::vector<WexoDivuzSaveFormat> rows = [] {
    std::vector<WexoDivuzSaveFormat> out;
    for (const WexoDivuzSaveFormat& row : available()) {
      if (row.inPlace) out.push_back(row);
    }
    return out;
  }();
  return rows;
}

const WexoDivuzSaveFormat* WexoDivuzSaveFormat::lookup(const std::string& uti) {
  if (uti.empty()) return nullptr;
  const std::string wanted = lower(uti);
  for (const WexoDivuzSaveFormat& row : available()) {
    if (lower(row.uti) == wanted) return &row;
  }
  return nullptr;
}

std::optional<std::string> WexoDivuzSaveFormat::title_for(const std::string& uti) {
  if (const WexoDivuzSaveFormat* row = lookup(uti)) return row->title;
  return std::nullopt;
}

const WexoDivuzSaveFormat& psd_or_psb(const WexoDivuzSaveFormat& format, const RasterSession* model) {
  if (lower(format.uti) != "com.adobe.photoshop-image" || !model || !model->hasDocument() ||
      !model->files().requiresLargeDocumentFormat()) {
    return format;
  }
  const WexoDivuzSaveFormat* psb = WexoDivuzSaveFormat::lookup("com.adobe.photoshop-large-image");
  if (!psb) return format;
  platform::log(platform::LogLevel::Debug, "",
                "NE-2314: " + std::to_string(model->cols()) + "×" + std::to_string(model->rows()) +
                    " exceeds what a PSD can hold (estimate " + std::to_string(model->files().estimatedPSDBytes()) +
                    " bytes) — Save As proposes PSB");
  return *psb;
}

const WexoDivuzSaveFormat* WexoDivuzSaveFormat::for_extension(const std::string& extension) {
  const std::string wanted = lower(extension);
  if (wanted.empty()) return nullptr;
  for (const WexoDivuzSaveFormat& row : available()) {
    if (lower(row.ext) == wanted) return &row;
    for (const std::string& alt : row.altExts) {
      if (lower(alt) == wanted) return &row;
    }
  }
  return nullptr;
}

std::string effective_save_type(const std::string& path_extension, const std::string& type) {
  const WexoDivuzSaveFormat* by_extension = WexoDivuzSaveFormat::for_extension(path_extension);
  const WexoDivuzSaveFormat* by_type = WexoDivuzSaveFormat::lookup(type);
  if (by_extension && by_type) {
    return lower(by_extension->ext) == lower(by_type->ext) ? by_type->uti : by_extension->uti;
  }
  if (by_extension) return by_extension->uti;
  if (by_type) return by_type->uti;
  if (!type.empty()) return type;
  return WexoDivuzSaveFormat::all().front().uti;
}

}  // namespace skiabridge
