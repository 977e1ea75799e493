/*
 * Reads and stores the raster save preferences in the shared user defaults, and writes a raster
 * document with the writer its format row names. Both ways of writing follow the same order:
 * settle the quality, look up the proof if the row may bake it, set the export bake on `FileRoad`,
 * call into the model's files, then switch the bake off. That bake is static state shared by
 * exports, not an argument of the writers, so it has to be set before the call and cleared after
 * it.
 */
#include "SkiaBridge/divuz_save_options.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>

#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "packages/utilities/settings/CRPrefUIObj.h"
#include "platform/atomic_file.h"
#include "platform/log.h"
#include "platform/set_error.h"
#include "platform/user_defaults.h"

namespace skiabridge {

namespace {

platform::UserDefaults& defaults() { return platform::UserDefaults::shared(); }

// Tests the writer kind only. A row can also keep layers through `holdsLayers`, so callers check
// both.
bool is_layered_writer(WexoDivuzWriterKind kind) {
  return kind == WexoDivuzWriterKind::nativeTIFF || kind == WexoDivuzWriterKind::nativePSD ||
         kind == WexoDivuzWriterKind::nativePSB || kind == WexoDivuzWriterKind::nativeORA;
}

}  // namespace

// Fills exactly one field of the result: the profile's bytes for an ICC file, or the path for a
// look. Without a document, with the proof off or with an empty path there is nothing to bake.
std::optional<WexoDivuzProofBake::Active> WexoDivuzProofBake::active(const RasterSession& model) {
  const photodoc::DivuzDocument* document = model.divuzDocument();
  if (!document || !document->proof_enabled || document->proof_profile_path.empty()) return std::nullopt;
  const std::string& path = document->proof_profile_path;
  std::string extension = std::filesystem::path(path).extension().string();
  // The extension is lowered so that ".ICC" matches too. The cast to unsigned char is needed
  // because `std::tolower` is undefined for negative char values, which bytes outside ASCII can
  // give.
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension == ".icc" || extension == ".icm") {
    // The limit passed is 64 << 20 = 67,108,864 bytes. A failed or empty read means no proof at
    // all; it does not fall through to the look path.
    std::vector<std::uint8_t> bytes;
    // The path may come from a file: only a regular file of a profile's
    // size is read.
    if (!platform::read_file(path, &bytes, nullptr, std::size_t(64) << 20) || bytes.empty()) return std::nullopt;
    return Active{std::move(bytes), {}};
  }
  // Any other extension is taken as a look file and handed on by path, without being opened here.
  return Active{{}, path};
}

bool divuz_writer_keeps_layers(const WexoDivuzSaveFormat& row) { return is_layered_writer(row.writer.kind) || row.holdsLayers; }

double divuz_jpeg_quality() {
  if (!defaults().contains("WexoDivuzJPEGQuality")) return 0.85;
  return std::clamp(defaults().get_double("WexoDivuzJPEGQuality", 0.85), 0.1, 1.0);
}

void set_divuz_jpeg_quality(int level) {
  // Level 6 stores 0.5 and 12 stores 1.0. Level 1 would be about 0.083, so it stores 0.1, as 0
  // does. The inner clamp bounds the level first, so 15 counts as 12.
  defaults().set("WexoDivuzJPEGQuality", std::clamp(std::clamp(level, 0, 12) / 12.0, 0.1, 1.0));
}

int divuz_animation_delay_ms() {
  // The clamp runs on the 64-bit value before the cast, so a huge stored number becomes 655350
  // instead of being cut to an unrelated int.
  return static_cast<int>(std::clamp<std::int64_t>(defaults().get_int_reading("WexoDivuzAnimationDelayMS", 100), 10,
                                                   655350));
}

void set_divuz_animation_delay_ms(long long milliseconds) {
  defaults().set("WexoDivuzAnimationDelayMS", std::clamp<long long>(milliseconds, 10, 655350));
}

bool divuz_lossless(const WexoDivuzSaveFormat& row) {
  // The row's support is tested first, so a stored true has no effect on a format without a
  // lossless mode. Rows with the same extension share one setting.
  return row.supportsLossless && defaults().get_bool("WexoDivuzLossless." + row.ext, false);
}

bool divuz_gain_map_enabled(const WexoDivuzSaveFormat& row) {
  // Unlike the lossless setting, this one is on until the user defaults say otherwise.
  return row.supportsGainMap && defaults().get_bool("WexoDivuzGainMap." + row.ext, true);
}

// Returns 0 for a row without choices. A stored depth counts only if the row still lists it: with
// choices 10 and 16 and a default of 10, a stored 12 gives 10.
int divuz_bit_depth(const WexoDivuzSaveFormat& row) {
  if (row.bitDepthChoices.empty()) return 0;
  const std::int64_t stored = defaults().get_int("WexoDivuzBitDepth." + row.ext, row.defaultBitDepth);
  for (int choice : row.bitDepthChoices) {
    if (choice == stored) return choice;
  }
  return row.defaultBitDepth;
}

void set_divuz_bit_depth(int depth, const WexoDivuzSaveFormat& row) {
  // A depth the row does not list is ignored and the stored one stays; a row without choices
  // therefore stores nothing.
  if (std::find(row.bitDepthChoices.begin(), row.bitDepthChoices.end(), depth) == row.bitDepthChoices.end()) return;
  defaults().set("WexoDivuzBitDepth." + row.ext, depth);
}

bool divuz_log_transfer(const WexoDivuzSaveFormat& row) {
  return row.supportsLogTransfer && defaults().get_bool("WexoDivuzLogTransfer." + row.ext, false);
}

bool divuz_bake_enabled(const WexoDivuzSaveFormat& row) {
  // Rows that keep layers answer false before the user's setting is read.
  if (is_layered_writer(row.writer.kind) || row.holdsLayers) return false;
  return utilities::CRPrefUIObj::shared().settings().bake_lut_preview_on_save_on(defaults());
}

bool divuz_save_options(RasterSession& model, const std::filesystem::path& url, const WexoDivuzSaveFormat& row,
                        std::optional<double> quality, std::string* error) {
  // A quality from the caller serves this write only and is not stored; 0.05 is raised to 0.1.
  const double q = quality ? std::clamp(*quality, 0.1, 1.0) : divuz_jpeg_quality();
  std::optional<WexoDivuzProofBake::Active> proof;
  // An enabled bake can still give no proof, when the document has none active; the file is then
  // written without one.
  if (!is_layered_writer(row.writer.kind) && !row.holdsLayers && divuz_bake_enabled(row)) proof = WexoDivuzProofBake::active(model);
  if (proof) {
    FileRoad::setExportBakeEnabled(true, proof->profile, proof->lookPath);
    platform::log(platform::LogLevel::Debug, "", row.title + " is written with the Color Proof BAKED in, as sRGB");
  } else {
    // Switched off explicitly, since a bake left on in the static state would otherwise be applied
    // to this file.
    FileRoad::setExportBakeEnabled(false, {}, {});
  }
  std::string sentence;
  bool ok = false;
  switch (row.writer.kind) {
    case WexoDivuzWriterKind::nativeTIFF:
      ok = model.files().writeTIFFToURL(url, &sentence);
      break;
    case WexoDivuzWriterKind::nativePSD:
      // PSD and PSB share one writer; the flag is false for PSD and true for PSB.
      ok = model.files().writePSDToURL(url, false, &sentence);
      break;
    case WexoDivuzWriterKind::nativePSB:
      ok = model.files().writePSDToURL(url, true, &sentence);
      break;
    case WexoDivuzWriterKind::nativeORA:
      ok = model.files().writeORAToURL(url, &sentence);
      break;
    case WexoDivuzWriterKind::nativePNG:
      ok = model.files().writePNGToURL(url, &sentence);
      break;
    case WexoDivuzWriterKind::imageIO:
      ok = model.files().writeImageToURL(url, row.uti, q, !row.holdsAlpha, divuz_gain_map_enabled(row), &sentence);
      break;
    case WexoDivuzWriterKind::nativeWebP:
      ok = model.files().writeWebPToURL(url, q, divuz_lossless(row), &sentence);
      break;
    case WexoDivuzWriterKind::nativeJXL:
      ok = model.files().writeJXLToURL(url, q, divuz_lossless(row), &sentence);
      break;
    case WexoDivuzWriterKind::nativeQOI:
      ok = model.files().writeQOIToURL(url, &sentence);
      break;
    case WexoDivuzWriterKind::nativePDF:
      ok = model.files().writePDFToURL(url, q, divuz_lossless(row), &sentence);
      break;
    case WexoDivuzWriterKind::nativeRetro:
      ok = model.files().writeRetroToURL(url, row.writer.format, &sentence);
      break;
    case WexoDivuzWriterKind::historical:
      ok = model.files().writeHistoricalToURL(url, row.writer.format, &sentence);
      break;
    case WexoDivuzWriterKind::nativePFM:
      ok = model.files().writePFMToURL(url, &sentence);
      break;
    case WexoDivuzWriterKind::nativeDPX:
      // The bit depth is 0 here when the row lists no choices.
      ok = model.files().writeDPXToURL(url, row.writer.cineon, divuz_bit_depth(row), divuz_log_transfer(row), &sentence);
      break;
    default:
      // `ok` stays false, so this sentence reaches the caller as the error.
      sentence = "This system cannot write " + row.title + " files.";
      break;
  }
  // Success and failure both pass through here because no case returns by itself. A return added
  // inside the switch would leave the bake on for later exports.
  FileRoad::setExportBakeEnabled(false, {}, {});
  if (!ok) return platform::refuse(error, sentence);
  platform::log(platform::LogLevel::Debug, "",
                "NE-1739: raster document written as " + row.title + " → " + url.filename().string());
  return true;
}

std::function<bool(const std::filesystem::path&, std::string*)> divuz_save_writer_of_copy(
    RasterSession& model, const WexoDivuzSaveFormat& row, std::optional<double> quality, std::string* error) {
  const bool png = row.writer.kind == WexoDivuzWriterKind::nativePNG;
  // Refused before the bake or the model is touched; the empty function tells the caller that
  // there is no writer.
  if (!png && row.writer.kind != WexoDivuzWriterKind::imageIO) {
    platform::set_error(error, row.title + " files are not written from a copy.");
    return {};
  }
  const double q = quality ? std::clamp(*quality, 0.1, 1.0) : divuz_jpeg_quality();
  std::optional<WexoDivuzProofBake::Active> proof;
  if (!row.holdsLayers && divuz_bake_enabled(row)) proof = WexoDivuzProofBake::active(model);
  if (proof) {
    FileRoad::setExportBakeEnabled(true, proof->profile, proof->lookPath);
  } else {
    FileRoad::setExportBakeEnabled(false, {}, {});
  }
  // PNG passes a fixed type and false for the alpha argument, whatever `holdsAlpha` says; other
  // rows pass their own type and `!holdsAlpha`, as in the direct write.
  auto writer = model.files().flatWriterOfCopy(png ? std::string("public.png") : row.uti, q, !png && !row.holdsAlpha,
                                               error);
  // The bake is on only while the copy is made. The returned writer runs later, when this shared
  // state may be off or set for another export, so it must not depend on it.
  FileRoad::setExportBakeEnabled(false, {}, {});
  return writer;
}

}  // namespace skiabridge

