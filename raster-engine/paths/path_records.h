#pragma once

// The document's paths as records of its paths text: an SVG text whose first
// svg element holds one `path` element per path, with the path id, display
// name and kind on attributes and the outline in "d" (document pixels).
// Pure functions; the facade parses the text whenever it needs the list.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "raster-engine/document/divuz_document.h"

namespace photodoc {

// Kind texts: "work", "saved", "clipping" (also saved) and "vectorMask:"
// followed by the owning layer's id in decimal. Any other text is kept and
// satisfies no test.
struct PathRecord {
  std::string id;
  std::string name;
  std::string kind;
  std::string data;
};

bool operator==(const PathRecord& a, const PathRecord& b);

bool is_work_path(const PathRecord& record);
bool is_saved_path(const PathRecord& record);
bool is_clipping_path(const PathRecord& record);
bool is_vector_mask_path(const PathRecord& record);
// The layer id after "vectorMask:" (reading stops at the first non-digit;
// none gives 0); 0 for every other kind.
std::uint64_t vector_mask_owner(const PathRecord& record);
std::string vector_mask_kind(std::uint64_t layer_id);

// `<svg xmlns="http://www.w3.org/2000/svg"></svg>`.
std::string empty_paths_scene();
// The root start tag, every element with nothing between, the end tag.
std::string paths_scene_markup(const std::vector<PathRecord>& records);
// `<path id=".." data-bq-name=".." data-bq-kind=".." d=".."/>`; empty id,
// name and kind are left out, "d" is always written.
std::string path_element_markup(const PathRecord& record);
// One record per direct `path` child of the first svg element, in order;
// an empty or absent kind reads as "saved". Values are decoded once.
std::vector<PathRecord> parse_paths_scene(std::string_view text);
// The ruler guides the paths text holds in the guides layer of its first
// svg element, in order: those made in the program, which files whose
// guides have no room for the paths text write beside the document's own.
std::vector<Guide> paths_scene_guides(std::string_view text);

// &, <, > and " as entities; every other byte unchanged.
std::string xml_escape(std::string_view text);
// &amp; &lt; &gt; &quot; &apos; &#39; in one left-to-right pass; results
// are not examined again, anything else stays as written.
std::string xml_unescape(std::string_view text);

// Null for an empty key or no match.
const PathRecord* find_path_record(const std::vector<PathRecord>& records, std::string_view id);
const PathRecord* find_path_by_name(const std::vector<PathRecord>& records, std::string_view name);
const PathRecord* find_work_path(const std::vector<PathRecord>& records);

// "path-n" with the lowest free n from 1; "path-x" when all below a
// million are taken.
std::string next_path_id(const std::vector<PathRecord>& records);
// "base n" with the lowest free n from 1, never the bare base while a
// numbered name is free.
std::string unique_path_name(const std::vector<PathRecord>& records, const std::string& base);

}  // namespace photodoc
