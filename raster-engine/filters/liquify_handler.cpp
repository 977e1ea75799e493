#include "raster-engine/filters/liquify_handler.h"

#include "raster-engine/kernels/liquify_mesh.h"
#include "raster-engine/kernels/liquify_mesh_file.h"
#include "raster-engine/kernels/kernel_bands.h"
#include "raster-engine/kernels/remap.h"

namespace photodoc::fast {

bool liquify_handler8(const View8& s, const View8& d, const IRect& rect, const filters::FilterArgs& args,
                      const filters::FilterSpec&, std::string* error) {
  const auto text = args.strings.find("mesh");
  liquify::Mesh mesh;
  if (text != args.strings.end() && !text->second.empty()) {
    if (!filters::liquify_mesh_from_base64(text->second, &mesh, error)) return false;
  }
  if (!liquify::mesh_valid(mesh) || liquify::mesh_is_identity(mesh)) {
    if (!check_views(s, d, rect, nullptr)) {
      if (error != nullptr) *error = "liquify: the filter rect is not inside the source plane";
      return false;
    }
    copy_rect(s, d, rect);
    return true;
  }
  return remap_plane_u8(s, d, rect, liquify::field_of(mesh), liquify::field_options(), error);
}

}  // namespace photodoc::fast
