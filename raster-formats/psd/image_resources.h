#pragma once

// Photoshop image resources: the "8BIM" blocks of a PSD or PSB file's
// resource section and of TIFF tag 34377. Korvi models resolution, alpha
// channel names and display, guides, saved paths, the clipping path, the
// ICC profile and the Indexed colour count; every other block is kept
// whole and written back unchanged (the thumbnail excepted, which would no
// longer show the document).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "raster-engine/document/divuz_document.h"
#include "raster-engine/paths/path_geometry.h"
#include "raster-formats/bytes/byte_reader.h"
#include "raster-formats/bytes/byte_writing.h"

namespace phototiff {

struct ChannelDisplay {
  std::uint32_t colour = 0xFF0000FFu;  // RGBA, red in the high byte
  std::uint8_t opacity = 128;
  std::uint8_t kind = 1;
};

// Paths as subpaths of knots in document pixels; a smooth knot is written
// as a linked one.
using ResourceKnot = photodoc::PathKnot;
using ResourceSubpath = photodoc::Subpath;
using ResourcePath = photodoc::PathResource;

struct ImageResources {
  double h_res = 0, v_res = 0;  // pixels per inch
  std::uint16_t h_res_unit = 0, v_res_unit = 0, width_unit = 0, height_unit = 0;
  bool has_resolution = false;
  std::uint16_t indexed_count = 0;
  bool has_indexed_count = false;
  std::uint16_t transparency_index = 0;
  bool has_transparency_index = false;
  std::vector<std::string> alpha_names;
  std::vector<ChannelDisplay> alpha_display;
  std::vector<photodoc::Guide> guides;
  std::string clipping_path_name;
  std::vector<ResourcePath> paths;
  Bytes icc_profile;
  std::vector<Bytes> kept_blocks;  // whole blocks, signature through padding
};

// The alpha channel lists of a Photoshop file with a transparent composite
// begin with an entry for the transparency, under this name.
inline constexpr std::string_view kTransparencyChannelName = "Transparency";

// Hooks between the document's paths text and path resources; without them
// paths are neither written nor read.
using PathExportHook = std::vector<ResourcePath> (*)(const std::string& paths_svg);
using PathImportHook = std::string (*)(const std::vector<ResourcePath>& paths, const std::string& clipping_path_name);
void set_path_hooks(PathExportHook export_hook, PathImportHook import_hook);

ImageResources collect_image_resources(const photodoc::DivuzDocument& document);
// The blocks in the order 1005, 1006 (Pascal alpha names), 1032, 1039,
// 1045 (Unicode alpha names), 1046, 1047, 1077 (alpha display), paths,
// 2999, kept blocks; empty when there is nothing to write.
Bytes encode_image_resources(const ImageResources& record, std::int32_t height, std::int32_t width);
// A null pointer or no bytes leaves the record untouched and succeeds. On
// failure what was read before stays in the record. Alpha names come from
// 1045 before 1006, the display from 1077 before 1007; alpha identifiers
// (1053) are dropped. Files of earlier Korvi builds, which kept the display
// under 1045 and the Unicode names under 1053, are recognised by content.
bool parse_image_resources(const std::uint8_t* data, std::uint64_t size, ImageResources& record,
                           std::int32_t height, std::int32_t width, std::string* error = nullptr);
void apply_image_resources(const ImageResources& record, photodoc::DivuzDocument& document);

void put_resource_block(Bytes& out, std::uint16_t id, const std::string& name, const Bytes& data);
// One 26-byte path record: 0, the selector, 24 data bytes (zero-padded).
void put_path_record(Bytes& out, std::uint8_t selector, const Bytes& data);
// One path as its records, big-endian, coordinates as fractions of the
// document's sides: the data of a path resource and, after its head, of a
// layer's vector mask block.
Bytes encode_path_records(const ResourcePath& path, std::int32_t height, std::int32_t width);
// The records from the reader's position to its end; the name and the
// resource id are left empty.
ResourcePath read_path_records(ByteReader& r, std::int32_t height, std::int32_t width);

// The id of a resource block that starts at `block`; 0 when it is no block.
std::uint16_t resource_block_id(const Bytes& block);

}  // namespace phototiff
