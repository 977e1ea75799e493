/*
 * Writes the document to disk in a requested format. The output path is checked first, then the
 * format's branch checks its arguments and packs the encoding into a `write` closure, and only at
 * the end does that closure run, on a temporary neighbour of the target. Some options travel
 * inside the closure for this file alone, while others go into the shared user defaults and
 * outlast the call. Problems with arguments or writing come back as refusal replies.
 */
#include "Brenlow/models/mcp/mcp_export_tool.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <system_error>

#include "Brenlow/models/mcp/mcp_output_paths.h"
#include "Brenlow/models/mcp/mcp_tool_common.h"
#include "SkiaBridge/WexoDivuzSaveFormat.h"
#include "SkiaBridge/divuz_save_options.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "packages/utilities/logging/WexoDebugLog.h"
#include "platform/user_defaults.h"
#include "platform/uuid.h"

namespace brenlow {

namespace {

using json = nlohmann::json;
using skiabridge::RasterSession;
using skiabridge::WexoDivuzSaveFormat;

platform::UserDefaults& defaults() { return platform::UserDefaults::shared(); }

// Turns a percentage into the stored fraction, held between 0.1 and 1.0: 85 is stored as 0.85 and
// 5 as 0.1. A missing or non-finite quality leaves the earlier setting in place.
void store_quality(const json& args) {
  if (const std::optional<double> quality = mcp_arg_double(args, "quality"); quality && std::isfinite(*quality)) {
    defaults().set("WexoDivuzJPEGQuality", std::clamp(*quality / 100.0, 0.1, 1.0));
  }
}

// Expects `name` in lower case. The three passes set a priority: a primary extension in any row
// beats a type identifier, which beats an alternate extension, wherever the rows stand in the
// table. The result points into the table itself, or is null when nothing matches.
const WexoDivuzSaveFormat* save_row(const std::string& name) {
  const std::vector<WexoDivuzSaveFormat>& rows = WexoDivuzSaveFormat::available();
  for (const WexoDivuzSaveFormat& row : rows) {
    if (mcp_lowered(row.ext) == name) return &row;
  }
  for (const WexoDivuzSaveFormat& row : rows) {
    if (mcp_lowered(row.uti) == name) return &row;
  }
  for (const WexoDivuzSaveFormat& row : rows) {
    for (const std::string& alt : row.altExts) {
      if (mcp_lowered(alt) == name) return &row;
    }
  }
  return nullptr;
}

// Builds the list shown in a refusal: 8, 10 and 12 give "8 | 10 | 12", and an empty vector gives
// an empty string.
std::string joined_ints(const std::vector<int>& values) {
  std::string text;
  for (int v : values) text += (text.empty() ? "" : " | ") + std::to_string(v);
  return text;
}

// Writes through `write` to a hidden file beside `target` and renames it
// into place, so a failed write never leaves a half file where the old one
// was; the temporary is removed whatever happens.
bool write_beside(const std::filesystem::path& target, const std::function<bool(const std::filesystem::path&, std::string*)>& write,
                  std::string* error) {
  // Staying in the target's folder keeps the rename within one directory. The random part avoids
  // clashes, and the extension is kept: photo.png is first written as .photo., a UUID, then .png.
  const std::filesystem::path temporary =
      target.parent_path() / ("." + target.stem().string() + "." + platform::random_uuid_text() + target.extension().string());
  const bool written = write(temporary, error);
  std::error_code ec;
  if (written) {
    std::filesystem::rename(temporary, target, ec);
    // Returns before the clean-up, as the temporary name no longer exists after a successful
    // rename.
    if (!ec) return true;
    *error = "the file could not be moved into place (" + ec.message() + ").";
  }
  // Reached when either the write or the rename failed. Reusing `ec` is fine because its message
  // has already been copied into `error`.
  std::filesystem::remove(temporary, ec);
  return false;
}

}  // namespace

json mcp_bq_export(RasterSession& model, const json& args, const std::filesystem::path& document_folder) {
  const std::optional<std::string> path = mcp_arg_string(args, "path");
  if (!path) return mcp_refusal("bq_export: `path` is required.");
  std::string reason;
  // Done before any option is read, so a refused path leaves the stored settings untouched.
  // Without "overwrite" the flag counts as false.
  const std::optional<std::filesystem::path> target = mcp_checked_output_path(
      *path, mcp_output_roots(document_folder), mcp_arg_bool(args, "overwrite").value_or(false), &reason);
  if (!target) return mcp_refusal("bq_export: " + reason);
  // An explicit format wins over the extension, so "format": "png" with a path ending in .jpg
  // writes PNG data under that name. Otherwise the extension loses its dot and is lowered: ".TIFF"
  // becomes "tiff".
  std::string name = mcp_arg_string(args, "format").value_or("");
  if (name.empty()) {
    name = target->extension().string();
    if (!name.empty() && name[0] == '.') name.erase(0, 1);
  }
  name = mcp_lowered(name);
  skiabridge::FileRoad& files = model.files();

  // Each branch below has to fill this or return; calling an empty std::function throws.
  std::function<bool(const std::filesystem::path&, std::string*)> write;
  // Stays null when no gain map was asked for or the table has no "public.jpeg" row, and the plain
  // JPEG encoder is used then.
  const WexoDivuzSaveFormat* gain_map_jpeg = nullptr;
  if (name == "jpg" || name == "jpeg") {
    if (mcp_arg_bool(args, "gainmap").value_or(false)) {
      for (const WexoDivuzSaveFormat& row : WexoDivuzSaveFormat::available()) {
        if (row.uti == "public.jpeg") {
          gain_map_jpeg = &row;
          break;
        }
      }
    }
    if (gain_map_jpeg) {
      // divuz_save_options gets no quality argument, so the value is placed in the defaults before
      // the closure runs.
      store_quality(args);
      if (gain_map_jpeg->supportsGainMap) defaults().set("WexoDivuzGainMap." + gain_map_jpeg->ext, true);
      write = [&model, gain_map_jpeg](const std::filesystem::path& url, std::string* e) {
        return skiabridge::divuz_save_options(model, url, *gain_map_jpeg, std::nullopt, e);
      };
    } else {
      // Encoded from the composite in memory, at the asked factor.
      const double asked = mcp_arg_double(args, "quality").value_or(90);
      // Unlike store_quality this goes down to 0 and stores nothing: 250 becomes 1.0, -5 becomes
      // 0.0, and a missing quality becomes 0.9.
      const double factor = std::isfinite(asked) ? std::clamp(asked / 100.0, 0.0, 1.0) : 0.9;
      skiabridge::FlatSaveChoices choices;
      choices.embedProfile = mcp_arg_bool(args, "embed_profile").value_or(true);
      write = [&files, factor, choices](const std::filesystem::path& url, std::string* e) {
        return files.writeImageToURL(url, "public.jpeg", factor, true, false, e, choices);
      };
    }
  } else if (name == "png") {
    skiabridge::FlatSaveChoices choices;
    // The key is tested first so that a missing or null level keeps the default, while a present
    // value that yields no whole number is refused instead of being ignored.
    if (args.is_object() && args.contains("level") && !args["level"].is_null()) {
      const std::optional<std::int64_t> level = mcp_arg_int(args, "level");
      if (!level || *level < 0 || *level > 9) return mcp_refusal("bq_export: `level` is a whole number from 0 to 9.");
      choices.pngLevel = std::int32_t(*level);
    }
    choices.pngInterlaced = mcp_arg_bool(args, "interlaced").value_or(false);
    write = [&files, choices](const std::filesystem::path& url, std::string* e) {
      return files.writePNGToURL(url, e, choices);
    };
  } else if (name == "tif" || name == "tiff") {
    // The options asked for hold for this file only; the others are the
    // TIFF dialog's.
    const phototiff::TiffWriteOptions dialog = files.tiffWriteOptions();
    // Starts from the session's current compression, which an argument replaces.
    std::int64_t code = files.tiffSaveCompression();
    if (const std::optional<std::string> asked = mcp_arg_string(args, "compression")) {
      const std::string c = mcp_lowered(*asked);
      // -1 marks an unknown name, for the refusal just below.
      code = c == "none" ? 0 : c == "lzw" ? 1 : c == "zip" ? 2 : c == "jpeg" ? 3 : -1;
      if (code < 0) return mcp_refusal("bq_export: `compression` is none, lzw, zip or jpeg, not '" + *asked + "'.");
    }
    bool little_endian = dialog.little_endian;
    // Compared exactly, without lowering: "ibm" selects little-endian, but "IBM" is refused.
    if (const std::optional<std::string> order = mcp_arg_string(args, "byte_order")) {
      if (*order != "ibm" && *order != "macos") {
        return mcp_refusal("bq_export: `byte_order` is ibm or macos, not '" + *order + "'.");
      }
      little_endian = *order == "ibm";
    }
    bool zip_layers = dialog.layer_compression == phototiff::TiffLayerCompression::zip;
    if (const std::optional<std::string> layers = mcp_arg_string(args, "layer_compression")) {
      if (*layers != "rle" && *layers != "zip") {
        return mcp_refusal("bq_export: `layer_compression` is rle or zip, not '" + *layers + "'.");
      }
      zip_layers = *layers == "zip";
    }
    // A scale of 0 to 12, not a percentage. The range check also covers the value taken from the
    // dialog.
    const std::int64_t quality = mcp_arg_int(args, "jpeg_quality").value_or(dialog.jpeg_quality);
    if (quality < 0 || quality > 12) return mcp_refusal("bq_export: `jpeg_quality` lies between 0 and 12.");
    const bool transparency = mcp_arg_bool(args, "transparency").value_or(files.tiffSavesTransparency());
    // The argument says what to keep while the session stores what to discard, hence the two
    // negations: "layers": false gives discard true, and without the argument the stored value
    // comes back unchanged. "interleave" and planar are opposites in the same way.
    const bool discard = !mcp_arg_bool(args, "layers").value_or(!files.tiffDiscardsLayers());
    const bool planar = !mcp_arg_bool(args, "interleave").value_or(!dialog.planar);
    const bool pyramid = mcp_arg_bool(args, "pyramid").value_or(dialog.pyramid);
    write = [&files, dialog, code, transparency, discard, planar, little_endian, pyramid, zip_layers,
             quality](const std::filesystem::path& url, std::string* e) {
      // The TIFF writer takes its options from the session, so the current ones are noted before
      // they are replaced.
      const std::int64_t kept = files.tiffSaveCompression();
      const bool kept_transparency = files.tiffSavesTransparency(), kept_discard = files.tiffDiscardsLayers();
      files.setTiffSaveCompression(code, transparency, discard);
      files.setTiffPixelOrder(planar);
      files.setTiffEncoding(int(quality), little_endian, pyramid, zip_layers);
      const bool written = files.writeTIFFToURL(url, e);
      // The result is held in `written` so that the dialog's options are put back after a failed
      // write as well as a good one.
      files.setTiffSaveCompression(kept, kept_transparency, kept_discard);
      files.setTiffPixelOrder(dialog.planar);
      files.setTiffEncoding(dialog.jpeg_quality, dialog.little_endian, dialog.pyramid,
                            dialog.layer_compression == phototiff::TiffLayerCompression::zip);
      return written;
    };
  } else if (name == "psd") {
    const bool layers = mcp_arg_bool(args, "layers").value_or(true);
    write = [&files, layers](const std::filesystem::path& url, std::string* e) {
      return files.writePSDToURL(url, false, e, layers);
    };
  } else if (name == "icns" || name == "ico") {
    write = [&files, icns = name == "icns"](const std::filesystem::path& url, std::string* e) {
      return files.writeIconToURL(url, icns, e);
    };
  } else if (name == "heics") {
    // Debian's libheif writes no image sequences.
    return mcp_refusal("bq_export: HEIF image sequences (heics) cannot be written by this build.");
  } else if (name == "gifanim" || name == "webpanim" || name == "apng") {
    const int code = name == "gifanim" ? 0 : name == "webpanim" ? 1 : 2;
    if (const std::optional<double> delay = mcp_arg_double(args, "delay")) {
      if (!std::isfinite(*delay)) return mcp_refusal("bq_export: `delay` must be a number of milliseconds.");
      // The clamp precedes the cast, which drops fractions: 5 is stored as 10 and 33.7 as 33.
      skiabridge::set_divuz_animation_delay_ms((long long)std::clamp(*delay, 10.0, 655350.0));
    }
    if (const std::optional<double> loop = mcp_arg_double(args, "loop")) {
      // Too large a count is refused, but a negative one becomes 0 further down, and 2.9 becomes
      // 2.
      if (!std::isfinite(*loop) || *loop > 2147483647.0) {
        return mcp_refusal("bq_export: `loop` must be a whole number up to 2147483647.");
      }
      defaults().set("WexoDivuzAnimationLoopCount", std::int64_t(std::max(0.0, std::trunc(*loop))));
    }
    store_quality(args);
    if (const std::optional<bool> lossless = mcp_arg_bool(args, "lossless")) {
      defaults().set("WexoDivuzLossless.webp-animation", *lossless);
    }
    // Values are read back after the arguments were stored, so an omitted option falls back to its
    // earlier setting. The closure then carries its own copies.
    const int delay = skiabridge::divuz_animation_delay_ms();
    // Clamped again because the stored value may not come from this call; the upper limit is the
    // largest 32-bit int, to which the closure narrows it.
    const std::int64_t stored_loop = std::clamp<std::int64_t>(
        std::int64_t(defaults().get_double("WexoDivuzAnimationLoopCount", 0)), 0, 2147483647);
    const double quality = skiabridge::divuz_jpeg_quality();
    const bool lossless = defaults().get_bool("WexoDivuzLossless.webp-animation", false);
    write = [&files, code, delay, loop = int(stored_loop), quality, lossless](const std::filesystem::path& url,
                                                                            std::string* e) {
      return files.writeAnimationToURL(url, code, delay, loop, quality, lossless, e);
    };
  } else {
    const WexoDivuzSaveFormat* row = save_row(name);
    if (!row) {
      std::string names = "png | jpeg | psd";
      for (const WexoDivuzSaveFormat& r : WexoDivuzSaveFormat::available()) names += " | " + r.ext;
      return mcp_refusal("bq_export: unknown format '" + name + "' (" + names + ").");
    }
    store_quality(args);
    // The type is tested before get<bool>(), which throws on anything but a boolean; other types
    // are thus ignored here.
    const auto is_bool = [&args](const char* key) { return args.is_object() && args.contains(key) && args[key].is_boolean(); };
    // Settings are stored per extension, so a choice made for one format does not carry over to
    // another.
    if (row->supportsLossless && is_bool("lossless")) defaults().set("WexoDivuzLossless." + row->ext, args["lossless"].get<bool>());
    // "bits" is ignored for a format that offers no choice of depth. Otherwise it must be a listed
    // one: with 8 and 10 on offer, 12 is refused and the message shows "8 | 10".
    if (!row->bitDepthChoices.empty() && args.is_object() && args.contains("bits") && !args["bits"].is_null()) {
      const std::optional<double> bits = mcp_arg_double(args, "bits");
      const std::optional<std::int32_t> whole = bits ? mcp_int32_of(*bits) : std::nullopt;
      if (!whole) return mcp_refusal("bq_export: `bits` must be a whole number of bits per channel.");
      if (std::find(row->bitDepthChoices.begin(), row->bitDepthChoices.end(), *whole) == row->bitDepthChoices.end()) {
        return mcp_refusal("bq_export: " + row->title + " cannot be written at " + std::to_string(*whole) +
                           " bits per channel (" + joined_ints(row->bitDepthChoices) + ").");
      }
      skiabridge::set_divuz_bit_depth(*whole, *row);
    }
    if (row->supportsLogTransfer && is_bool("log")) defaults().set("WexoDivuzLogTransfer." + row->ext, args["log"].get<bool>());
    if (row->supportsGainMap && is_bool("gainmap")) defaults().set("WexoDivuzGainMap." + row->ext, args["gainmap"].get<bool>());
    write = [&model, row](const std::filesystem::path& url, std::string* e) {
      return skiabridge::divuz_save_options(model, url, *row, std::nullopt, e);
    };
  }

  std::string error;
  if (!write_beside(*target, write, &error)) {
    return mcp_refusal("bq_export: " + (error.empty() ? std::string("the file could not be written.") : error));
  }
  std::error_code ec;
  // The file is already in place at this point, so a failed size query reports 0 bytes rather than
  // turning the export into an error.
  const std::uintmax_t size = std::filesystem::file_size(*target, ec);
  utilities::WexoDebugLog::log("mcp", "bq_export \u2014 " + target->string());
  // "format" repeats the lowered name that was used, so "jpg" is not rewritten as "jpeg".
  return {{"ok", true},
          {"path", target->string()},
          {"format", name},
          {"width", model.cols()},
          {"height", model.rows()},
          {"bytes", ec ? std::uintmax_t(0) : size}};
}

}  // namespace brenlow
