/*
 * Answers a script's request to write a picture of its document. The request is parsed and its
 * path checked before any drawing, then the SVG text is copied as it is or rendered to PNG or PDF
 * into one byte buffer. That buffer reaches the disk only once it is complete, so a refused option
 * or a failed render touches no file. Success and failure both come back as JSON text.
 */
#include "Brenlow/models/mcp/mcp_script_files.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>
#include <vector>

#include "Brenlow/models/mcp/mcp_output_paths.h"
#include "SkiaBridge/export/svg_export_render.h"

namespace brenlow {

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

std::string refusal(const std::string& sentence) { return json{{"ok", false}, {"error", sentence}}.dump(); }

// Beside the target first, so that a failed write leaves the old file.
bool write_file(const fs::path& target, const std::vector<std::uint8_t>& bytes, std::string* reason) {
  // The suffix is appended to the whole name, so "a.png" is written as "a.png.korvi-part" in the
  // same folder. Staying in that folder lets the rename below swap names within one file system.
  fs::path part = target;
  part += ".korvi-part";
  {
    // The inner block ends the stream's life, so the file is closed before it is renamed.
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out.good()) {
      *reason = "cannot write " + target.string();
      std::error_code ignored;
      fs::remove(part, ignored);
      return false;
    }
  }
  std::error_code ec;
  fs::rename(part, target, ec);
  if (ec) {
    *reason = "cannot write " + target.string() + ": " + ec.message();
    fs::remove(part, ec);
    return false;
  }
  return true;
}

double number_or(const json& r, const char* key, double otherwise) {
  return r.contains(key) && r[key].is_number() ? r[key].get<double>() : otherwise;
}

bool bool_or(const json& r, const char* key, bool otherwise) {
  return r.contains(key) && r[key].is_boolean() ? r[key].get<bool>() : otherwise;
}

}  // namespace

std::string mcp_script_file_reply(const std::string& document_folder, const std::string& request) {
  // With false as the third argument a syntax error gives a discarded value instead of an
  // exception. That value is no object, so malformed text gets the same refusal as a missing
  // member.
  const json r = json::parse(request, nullptr, false);
  if (!r.is_object() || !r.contains("path") || !r["path"].is_string() || !r.contains("svg") || !r["svg"].is_string() ||
      !r.contains("format") || !r["format"].is_string()) {
    return refusal("the request names no file, format or document");
  }
  std::string reason;
  const std::optional<fs::path> target =
      mcp_checked_output_path(r["path"].get<std::string>(), mcp_output_roots(document_folder), true, &reason);
  if (!target) return refusal(reason);
  // A reference into r, so a long SVG text is not copied here; r must outlive it.
  const std::string& svg = r["svg"].get_ref<const std::string&>();
  const std::string format = r["format"].get<std::string>();
  std::vector<std::uint8_t> bytes;
  std::string error;
  if (format == "svg") {
    bytes.assign(svg.begin(), svg.end());
  } else if (format == "png") {
    svgexport::RenderOptions options;
    options.scale = number_or(r, "scale", 1.0);
    // A lone "scale" applies to both axes: 2 alone gives 2 by 2, while "scale" 2 with "scale_y" 3
    // stretches the picture.
    options.scale_y = number_or(r, "scale_y", options.scale);
    if (!(options.scale > 0 && options.scale <= 100) || !(options.scale_y > 0 && options.scale_y <= 100)) {
      return refusal("the scale must lie above 0 and up to 100");
    }
    // The request speaks of transparency and the renderer of a white ground, hence the negation: a
    // request without "transparent" gets no white ground.
    options.white_background = !bool_or(r, "transparent", true);
    options.antialias = bool_or(r, "antialias", true);
    // Off the artboard's clip, the picture is the artwork's bounds.
    options.crop_to_drawing = !bool_or(r, "clip_to_artboard", true);
    if (!svgexport::render_png(svg, document_folder, options, &bytes, nullptr, nullptr, nullptr, &error)) {
      return refusal(error.empty() ? "the document could not be drawn" : error);
    }
  } else if (format == "pdf") {
    // Compared as a double before the cast, so 4.5 is refused rather than cut to 4. A value that
    // is no number, such as "4" in quotes, counts as absent and gives 5.
    const double version = number_or(r, "pdf_version", 5);
    if (version != 4 && version != 5) return refusal("the PDF version is 1.4 or 1.5");
    if (!svgexport::render_pdf(svg, document_folder, false, true, &bytes, nullptr, nullptr, nullptr, nullptr, &error,
                               std::int32_t(version))) {
      return refusal(error.empty() ? "the document could not be drawn" : error);
    }
  } else {
    return refusal("unknown format " + format);
  }
  if (!write_file(*target, bytes, &reason)) return refusal(reason);
  return json{{"ok", true}, {"path", target->string()}}.dump();
}

}  // namespace brenlow
