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

bool append_vector_mask_path(std::string_view paths_svg, std::string_view path_id, cairo_t* cr) {
  const std::vector<photodoc::PathRecord> records = photodoc::parse_paths_scene(paths_svg);
  const photodoc::PathRecord* record = photodoc::find_path_record(records, path_id);
  svgscene::PathData path;
  if (record == nullptr || !photodoc::path_from_path_data(record->data, &path)) return false;
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  svgscene::append_cairo_path(cr, path);
  return true;
}

std::vector<phototiff::ResourcePath> export_paths(const std::string& paths_svg) {
  std::vector<phototiff::ResourcePath> out;
  for (const photodoc::PathResource& resource :
       photodoc::records_to_path_resources(photodoc::parse_paths_scene(paths_svg))) {
    phototiff::ResourcePath path;
    path.id = resource.resource_id;
    path.name = resource.name;
    path.fill_rule = resource.fill_flag;
    for (const photodoc::Subpath& sub : resource.subpaths) {
      phototiff::ResourceSubpath s;
      s.closed = sub.closed;
      for (const photodoc::PathKnot& k : sub.knots) {
        s.knots.push_back({k.anchor_x, k.anchor_y, k.in_x, k.in_y, k.out_x, k.out_y, k.smooth});
      }
      path.subpaths.push_back(std::move(s));
    }
    out.push_back(std::move(path));
  }
  return out;
}

std::string import_paths(const std::vector<phototiff::ResourcePath>& paths, const std::string& clipping_path_name) {
  std::vector<photodoc::PathResource> resources;
  resources.reserve(paths.size());
  for (const phototiff::ResourcePath& path : paths) {
    photodoc::PathResource resource;
    resource.resource_id = path.id;
    resource.name = path.name;
    resource.fill_flag = path.fill_rule;
    for (const phototiff::ResourceSubpath& s : path.subpaths) {
      photodoc::Subpath sub;
      sub.closed = s.closed;
      for (const phototiff::ResourceKnot& k : s.knots) {
        sub.knots.push_back({k.anchor_x, k.anchor_y, k.before_x, k.before_y, k.after_x, k.after_y, k.linked});
      }
      resource.subpaths.push_back(std::move(sub));
    }
    resources.push_back(std::move(resource));
  }
  const std::vector<photodoc::PathRecord> records = photodoc::path_resources_to_records(resources, clipping_path_name);
  return records.empty() ? std::string() : photodoc::paths_scene_markup(records);
}

}  // namespace

void WexoDivuzModel::installPathHooks() {
  photodoc::set_vector_mask_paths(append_vector_mask_path);
  phototiff::set_path_hooks(export_paths, import_paths);
}

}  // namespace skiabridge
