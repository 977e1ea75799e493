/*
 * Reads gradient libraries into presets, adds them to the store and writes presets out again.
 * Import runs from file to bytes to a result struct that carries presets, counts and messages, and
 * a second step moves its presets into the store and words the status. Export picks the format
 * from the extension and returns its status line, for failures too.
 */
#include "Brenlow/models/gradients/WexoGradientLibraryFiles.h"

#include <algorithm>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "Brenlow/models/swatch-library/WexoPSValue.h"
#include "platform/atomic_file.h"
#include "platform/uuid.h"

namespace brenlow {

namespace {

using nlohmann::json;

// Eight bytes hold the hash, six digits and the terminator; clamping keeps each channel to two
// digits, so 255, 300, -4 gives #FFFF00.
std::string hexOf(const WexoPresetRGB& c) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", std::clamp(c.r, 0, 255), std::clamp(c.g, 0, 255),
                std::clamp(c.b, 0, 255));
  return text;
}

// Parsing is set not to throw: bad text yields a discarded value, which is not an array. One
// element that can't be read rejects the whole list, while an empty array is a valid, empty
// import. Ids are made afresh, so importing the same file twice gives distinct presets.
std::optional<std::vector<WexoGradientPreset>> presetsFromJSON(std::span<const std::uint8_t> bytes) {
  const json array = json::parse(bytes.begin(), bytes.end(), nullptr, false);
  if (!array.is_array()) return std::nullopt;
  std::vector<WexoGradientPreset> out;
  for (const json& element : array) {
    auto preset = gradientPresetFromJson(element);
    if (!preset) return std::nullopt;
    preset->id = platform::random_uuid_text();
    out.push_back(std::move(*preset));
  }
  return out;
}

std::string counted(std::size_t n, const char* one, const char* many) {
  return n == 1 ? std::string("1 ") + one : std::to_string(n) + " " + many;
}

}  // namespace

WexoGradientImport gradientLibraryFromBytes(std::span<const std::uint8_t> bytes, const std::string& fileName,
                                            WexoPresetRGB foreground, WexoPresetRGB background) {
  WexoGradientImport out;
  out.group = std::filesystem::path(fileName).stem().string();
  if (!WexoGRDLibrary::isGRD(bytes)) {
    if (auto presets = presetsFromJSON(bytes)) {
      out.json = true;
      out.presets = std::move(*presets);
      return out;
    }
  }
  // Also reached by bytes that are neither GRD nor a preset array, so the GRD reader supplies the
  // message for them.
  WexoGRDReadResult read = WexoGRDLibrary::read(bytes);
  out.noiseSkipped = read.noiseSkipped;
  out.message = read.message;
  for (const auto& g : read.gradients) {
    const auto merged = WexoGRDLibrary::mergedStops(g.colorStops, g.opacityStops, foreground, background);
    // A gradient left with fewer than two stops is dropped without being counted.
    if (merged.size() < 2) continue;
    WexoGradientPreset p;
    p.id = platform::random_uuid_text();
    p.name = g.name;
    p.payload.type = "linear";
    for (const auto& m : merged) p.payload.stops.push_back({m.location, hexOf(m.color), m.opacity});
    p.payload.angle = 0;
    p.spread = "pad";
    out.presets.push_back(std::move(p));
  }
  return out;
}

WexoGradientImport readGradientLibrary(const std::filesystem::path& file, WexoPresetRGB foreground,
                                       WexoPresetRGB background) {
  std::vector<std::uint8_t> bytes;
  if (!platform::read_file(file, &bytes, nullptr, kWexoPSMaxFileBytes)) {
    WexoGradientImport out;
    out.group = file.stem().string();
    out.unreadable = true;
    // The size is looked up only to choose the wording. The error_code overload does not throw, so
    // a missing file gets the plain message.
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    out.message = !ec && size > kWexoPSMaxFileBytes
                      ? "Could not read " + file.filename().string() + ": it is larger than 256 MB."
                      : "Could not read " + file.filename().string() + ".";
    return out;
  }
  return gradientLibraryFromBytes(bytes, file.filename().string(), foreground, background);
}

WexoGradientImportOutcome addImportedGradients(WexoGradientImport import, WexoGradientPresetStore& store) {
  WexoGradientImportOutcome outcome;
  if (import.unreadable) {
    outcome.status = import.message.value_or("");
    return outcome;
  }
  const std::string from = " imported from " + import.group;
  // The store's count, not the size of the list, decides the wording below. The presets are moved
  // out here, so only the other fields of the import may be used afterwards.
  const int n = import.presets.empty() ? 0 : store.importPresets(std::move(import.presets), import.group);
  if (n > 0 || import.json) outcome.expandGroup = import.group;
  const std::string imported = n == 1 ? "1 gradient" + from : std::to_string(n) + " gradients" + from;
  if (import.json) {
    outcome.status = imported;
    return outcome;
  }
  std::vector<std::string> lines = {imported};
  if (import.noiseSkipped > 0) {
    lines.push_back(counted(static_cast<std::size_t>(import.noiseSkipped), "noise gradient skipped",
                            "noise gradients skipped"));
  }
  if (import.message) {
    // With nothing added, the message replaces the count and the noise line. With 3 added and 1
    // noise gradient skipped, the status has the count, the skip and the message, in that order.
    if (n == 0) {
      lines = {*import.message};
    } else {
      lines.push_back(*import.message);
    }
  }
  for (std::size_t i = 0; i < lines.size(); ++i) outcome.status += (i ? " \xC2\xB7 " : "") + lines[i];
  return outcome;
}

std::string gradientPresetsJSON(const std::vector<WexoGradientPreset>& presets) {
  json array = json::array();
  for (const auto& p : presets) array.push_back(gradientPresetToJson(p));
  return array.dump();
}

std::string exportGradientPresets(const std::vector<WexoGradientPreset>& presets, const std::filesystem::path& file) {
  const std::string name = file.filename().string();
  std::string ext = file.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  std::string bytes;
  std::size_t written = 0;
  if (ext == ".json") {
    // Dumping throws when a string is not valid UTF-8; catching it here leaves the target file
    // untouched.
    try {
      bytes = gradientPresetsJSON(presets);
    } catch (const json::exception& e) {
      return "Could not write " + name + ": a preset name or colour is not valid text.";
    }
    written = presets.size();
  } else {
    std::vector<WexoGRDGradient> gradients;
    for (const auto& p : presets) {
      auto stops = p.payload.stops;
      // Sorts a copy, so the caller's presets keep their order; stops that compare equal stay as
      // they were.
      std::stable_sort(stops.begin(), stops.end(), gradientStopOrder);
      if (stops.size() < 2) continue;
      WexoGRDGradient g;
      g.name = p.name;
      for (const auto& s : stops) {
        // Each preset stop becomes a colour stop and an opacity stop at the same offset; a missing
        // opacity counts as 1.
        g.colorStops.push_back({s.offset, 0.5, WexoPresetRGB::fromHex(s.color), 1, false, false});
        g.opacityStops.push_back({s.offset, 0.5, {}, s.opacity.value_or(1), false, false});
      }
      gradients.push_back(std::move(g));
    }
    if (gradients.empty()) return "Nothing to export \xE2\x80\x94 a .grd gradient needs at least two stops.";
    const auto grd = WexoGRDLibrary::write(gradients);
    bytes.assign(grd.begin(), grd.end());
    // Counts what was kept: five presets, one of them with a single stop, report 4 gradients.
    written = gradients.size();
  }
  std::string error;
  if (!platform::write_file_atomically(file, bytes, &error, platform::kUserFileMode)) return "Could not write " + name + ": " + error;
  return written == 1 ? "1 gradient exported to " + name : std::to_string(written) + " gradients exported to " + name;
}

}  // namespace brenlow
