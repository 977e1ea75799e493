/*
 * Applies a stored warp mesh to 8-bit planes, either one plane at a time or a whole layer at once.
 * Both routes decode the mesh from the string arguments, then either copy the rect when nothing
 * would move or remap it through the mesh's field. They share the same field options, so the two
 * give matching pixels.
 */
#include "raster-engine/filters/liquify_handler.h"

#include <algorithm>
#include <cstddef>

#include "raster-engine/kernels/liquify_mesh.h"
#include "raster-engine/kernels/liquify_mesh_file.h"
#include "raster-engine/kernels/kernel_bands.h"
#include "raster-engine/kernels/remap.h"

namespace photodoc::fast {

namespace {

// The mesh of the "mesh" argument; an absent or empty text is no mesh.
bool mesh_of(const filters::FilterArgs& args, liquify::Mesh* mesh, std::string* error) {
  // Success with no text leaves *mesh as the caller constructed it, and warps() then sends it down
  // the copy path. Only a text that fails to decode returns false.
  const auto text = args.strings.find("mesh");
  if (text == args.strings.end() || text->second.empty()) return true;
  return filters::liquify_mesh_from_base64(text->second, mesh, error);
}

// Validity is tested first, so the identity test only sees a valid mesh.
bool warps(const liquify::Mesh& mesh) { return liquify::mesh_valid(mesh) && !liquify::mesh_is_identity(mesh); }

bool copy_checked(const View8& s, const View8& d, const IRect& rect, std::string* error) {
  // The check must precede copy_rect, which returns no status. It gets no error pointer because
  // the sentence is written here.
  if (!check_views(s, d, rect, nullptr)) {
    if (error != nullptr) *error = "liquify: the filter rect is not inside the source plane";
    return false;
  }
  copy_rect(s, d, rect);
  return true;
}

}  // namespace

bool liquify_handler8(const View8& s, const View8& d, const IRect& rect, const filters::FilterArgs& args,
                      const filters::FilterSpec&, std::string* error) {
  liquify::Mesh mesh;
  if (!mesh_of(args, &mesh, error)) return false;
  if (!warps(mesh)) return copy_checked(s, d, rect, error);
  return remap_plane_u8(s, d, rect, liquify::field_of(mesh), liquify::field_options(), error);
}

bool liquify_planes_u8(const std::vector<View8>& sources, const std::vector<View8>& destinations, const IRect& rect,
                       const filters::FilterArgs& args, std::string* error) {
  if (sources.size() != destinations.size() || sources.empty()) {
    if (error != nullptr) *error = "liquify: the planes do not pair up";
    return false;
  }
  liquify::Mesh mesh;
  if (!mesh_of(args, &mesh, error)) return false;
  if (!warps(mesh)) {
    for (std::size_t k = 0; k < sources.size(); ++k)
      if (!copy_checked(sources[k], destinations[k], rect, error)) return false;
    return true;
  }
  // Built once and shared by all groups, so every plane is displaced identically.
  const RemapField field = liquify::field_of(mesh);
  // Planes go in groups of four: five planes make one group of four and one of a single plane. The
  // group holds pointers into the two vectors, which must not change during the call.
  for (std::size_t first = 0; first < sources.size(); first += 4) {
    RemapPlanes planes;
    planes.count = static_cast<std::int32_t>(std::min<std::size_t>(4, sources.size() - first));
    for (std::int32_t k = 0; k < planes.count; ++k) {
      planes.src[static_cast<std::size_t>(k)] = &sources[first + static_cast<std::size_t>(k)];
      planes.dst[static_cast<std::size_t>(k)] = &destinations[first + static_cast<std::size_t>(k)];
    }
    if (!remap_u8(planes, rect, field, liquify::field_options(), error)) return false;
  }
  return true;
}

}  // namespace photodoc::fast
