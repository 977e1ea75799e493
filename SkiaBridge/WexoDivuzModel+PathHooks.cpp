// The process-wide hooks through which the compositor draws vector masks and
// the TIFF and PSD code reads and writes the document's paths.

#include <cairo.h>

#include "SkiaBridge/WexoDivuzModel.h"
#include "raster-engine/compositor/raster_compositor.h"
#include "raster-engine/paths/path_geometry.h"
#include "raster-engine/paths/path_records.h"
#include "raster-engine/selection/path_coverage.h"
#include "raster-formats/psd/image_resources.h"
#include "vector-engine/geometry/cairo_conversion.h"

namespace skiabridge {

namespace {

// Lets the compositor and the file code work with paths without knowing the model. Drawing and
// export both begin by parsing the paths markup into records, and import turns file resources back
// into such markup. Drawing only appends the chosen path to the cairo context and leaves the
// filling to the caller. A path that is not found, or whose data does not parse, returns false
// before the context is touched.
bool append_vector_mask_path(std::string_view paths_svg, std::string_view path_id, cairo_t* cr) {
  const std::vector<photodoc::PathRecord> records = photodoc::parse_paths_scene(paths_svg);
  const photodoc::PathRecord* record = photodoc::find_path_record(records, path_id);
  svgscene::PathData path;
  if (record == nullptr || !photodoc::path_from_path_data(record->data, &path)) return false;
  // The rule stays set on the context for the caller's fill. Under it, overlapping outlines that
  // run the same way stay solid instead of cutting a hole.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  svgscene::append_cairo_path(cr, path);
  return true;
}

std::vector<phototiff::ResourcePath> export_paths(const std::string& paths_svg) {
  return photodoc::records_to_path_resources(photodoc::parse_paths_scene(paths_svg));
}

std::string import_paths(const std::vector<phototiff::ResourcePath>& paths, const std::string& clipping_path_name) {
  const std::vector<photodoc::PathRecord> records = photodoc::path_resources_to_records(paths, clipping_path_name);
  // No records give an empty string, not the markup of an empty scene.
  return records.empty() ? std::string() : photodoc::paths_scene_markup(records);
}

}  // namespace

// The hooks are plain functions that hold no model, so they can be set before any model exists and
// serve them all.
void WexoDivuzModel::installPathHooks() {
  photodoc::set_vector_mask_paths(append_vector_mask_path);
  phototiff::set_path_hooks(export_paths, import_paths);
}

}  // namespace skiabridge
