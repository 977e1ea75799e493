#pragma once

// The record of application-wide and document defaults, stored as one JSON
// object under the user default "settings". Five fields are required members
// of the stored object; the other 23 are optional and absent from it when
// they hold no value. The JSON key of every field is its name.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform {
class UserDefaults;
}

namespace utilities {

enum class WexoRenderMaster { webview, skia };
// "webview" or "skia"; none for any other text.
std::optional<WexoRenderMaster> wexo_render_master_from_raw(std::string_view raw);

struct CRSettings {
  bool view_rulers = true;
  bool view_wireframes = false;
  bool pixel_perfect = true;
  bool pixel_preview = false;
  std::string units = "pt";
  std::optional<std::string> paint_fill_shape;
  std::optional<std::string> paint_stroke_shape;
  std::optional<std::string> paint_fill_text;
  std::optional<std::string> paint_stroke_text;
  std::optional<double> stroke_width_shape;
  std::optional<std::string> font_family_text;
  std::optional<double> font_size_text;
  std::optional<bool> native_rulers_debug;
  std::optional<std::string> ruler_units;
  std::optional<bool> gpu_window_open;
  std::optional<std::string> render_engine_master;
  std::optional<bool> realtime_zoom;
  std::optional<bool> sample_document_opened;
  std::optional<std::vector<std::string>> recent_font_families;
  std::optional<double> round_corners_radius;
  std::optional<bool> feedback_intro_hidden;
  std::optional<std::string> ai_speed_id;
  std::optional<bool> lut_preview;
  std::optional<std::string> lut_preview_path;
  std::optional<std::string> lut_preview_preset;
  std::optional<std::int64_t> layers_row_size;
  std::optional<bool> opaque_panels;
  std::optional<bool> bake_lut_preview_on_save;

  bool operator==(const CRSettings&) const = default;

  // The stored form: required fields always, optional ones only when present.
  // False with a sentence when a number is not finite (JSON cannot hold it).
  bool to_json(nlohmann::json* out, std::string* err = nullptr) const;
  // Strict decoding: a required field missing or null, or any field of the
  // wrong JSON type, fails the whole record; null optional fields read as
  // absent; unknown keys are ignored.
  static std::optional<CRSettings> from_json(const nlohmann::json& stored, std::string* err = nullptr);
  // Lenient decoding for a record that from_json refuses: every field that
  // reads is kept, a missing or wrong one takes its fresh value, and each of
  // those adds a sentence to `problems`.
  static CRSettings repaired_from_json(const nlohmann::json& stored, std::vector<std::string>* problems);

  // Reading rules of the fields.
  // Points per unit of `units`: pt 1, pc 12, in 72, mm and cm; any other text is points.
  double points_per_document_unit() const;
  // "px", "in", "cm", "mm", "pt", "pc" or "%"; absent or any other text is "px".
  std::string_view ruler_unit() const;
  std::optional<double> stroke_width_for_new_shapes() const;
  std::optional<std::string> font_family_for_new_text() const;
  std::optional<double> font_size_for_new_text() const;
  // The radius the Round Corners dialog starts at: the stored one when it is
  // finite, above 0 and at most 100; else 10.
  double round_corners_start_radius() const;
  bool realtime_zoom_on() const { return realtime_zoom.value_or(true); }
  // No film look ships, so an unset proof is off (on sRGB).
  bool lut_preview_on() const { return lut_preview.value_or(false); }
  std::string lut_preview_file() const { return lut_preview_path.value_or(""); }
  std::int64_t layers_row_size_value() const { return layers_row_size.value_or(1); }
  bool opaque_panels_on() const { return opaque_panels.value_or(false); }
  bool feedback_intro_hidden_on() const { return feedback_intro_hidden.value_or(false); }
  // The user default "WexoDivuzBakeLUTPreview", while it holds a boolean, wins.
  bool bake_lut_preview_on_save_on(const platform::UserDefaults& defaults) const;

  // The ruler units in the order of the ruler's unit list.
  static const std::vector<std::string_view>& ruler_unit_list();
};

// A paint text as the editor engines take it: trimmed; empty is absent;
// "none" in any case is "none"; anything else is a colour with a leading "#".
std::optional<std::string> normalized_paint(const std::optional<std::string>& paint);

}  // namespace utilities
