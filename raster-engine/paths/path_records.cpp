/*
 * Turns the paths text into PathRecord lists and back, and searches such lists for a record or a
 * free number. Reading goes through the svgscene parser and then picks elements by their place in
 * the tree; writing joins strings, with attribute values escaped on the way out. No state is kept
 * between calls, so a changed list reaches the text only when the caller writes the markup again.
 */
#include "raster-engine/paths/path_records.h"

#include <charconv>
#include <cmath>
#include <unordered_set>

#include "vector-engine/commands/guides.h"
#include "vector-engine/scene/svg_reader.h"
#include "vector-engine/text/text_codecs.h"

namespace photodoc {

namespace {

constexpr std::string_view kVectorMaskPrefix = "vectorMask:";
// Exclusive: the last number tried is 999999. It bounds the loops of both next_path_id and
// unique_path_name.
constexpr int kNumberedLimit = 1000000;

// Only the value is escaped; the name goes out as given and must already be a valid attribute
// name. The leading space separates it from whatever was written before.
void append_attribute(std::string& out, std::string_view name, std::string_view value) {
  out += ' ';
  out += name;
  out += "=\"";
  out += xml_escape(value);
  out += '"';
}

}  // namespace

bool operator==(const PathRecord& a, const PathRecord& b) {
  return a.id == b.id && a.name == b.name && a.kind == b.kind && a.data == b.data;
}

bool is_work_path(const PathRecord& record) { return record.kind == "work"; }

bool is_saved_path(const PathRecord& record) { return record.kind == "saved" || record.kind == "clipping"; }

bool is_clipping_path(const PathRecord& record) { return record.kind == "clipping"; }

// The prefix alone is enough: "vectorMask:" without digits passes here, and vector_mask_owner then
// gives 0.
bool is_vector_mask_path(const PathRecord& record) { return record.kind.starts_with(kVectorMaskPrefix); }

std::uint64_t vector_mask_owner(const PathRecord& record) {
  if (!is_vector_mask_path(record)) return 0;
  const char* first = record.kind.data() + kVectorMaskPrefix.size();
  const char* last = record.kind.data() + record.kind.size();
  std::uint64_t id = 0;
  // For an unsigned type from_chars accepts neither a sign nor leading space, so "vectorMask:-1"
  // gives 0 while "vectorMask:12ab" gives 12.
  const auto result = std::from_chars(first, last, id);
  // Too many digits reads as the largest id, as an unsigned conversion would.
  if (result.ec == std::errc::result_out_of_range) return UINT64_MAX;
  return result.ec == std::errc() ? id : 0;
}

// The inverse of vector_mask_owner: 42 becomes "vectorMask:42", which reads back as 42.
std::string vector_mask_kind(std::uint64_t layer_id) {
  return std::string(kVectorMaskPrefix) + std::to_string(layer_id);
}

std::string empty_paths_scene() { return paths_scene_markup({}); }

std::string paths_scene_markup(const std::vector<PathRecord>& records) {
  std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\">";
  for (const PathRecord& record : records) out += path_element_markup(record);
  out += "</svg>";
  return out;
}

std::string path_element_markup(const PathRecord& record) {
  std::string out = "<path";
  if (!record.id.empty()) append_attribute(out, "id", record.id);
  if (!record.name.empty()) append_attribute(out, "data-bq-name", record.name);
  // An empty kind is omitted, and parse_paths_scene reads the absence as "saved", so such a record
  // compares unequal after a round trip.
  if (!record.kind.empty()) append_attribute(out, "data-bq-kind", record.kind);
  append_attribute(out, "d", record.data);
  out += "/>";
  return out;
}

std::vector<PathRecord> parse_paths_scene(std::string_view text) {
  std::vector<PathRecord> records;
  if (text.empty()) return records;
  const svgscene::Document document = svgscene::parse_svg(text);
  for (const svgscene::Node& top : document.root.children) {
    if (top.type != svgscene::NodeType::element || top.kind != svgscene::ElementKind::svg) continue;
    for (const svgscene::Node& child : top.children) {
      // Only direct children are looked at, so a path nested in a group yields no record.
      if (child.type != svgscene::NodeType::element || child.kind != svgscene::ElementKind::path) continue;
      // The reader has decoded the entities already: decoding again would
      // turn a stored "&amp;lt;" into "<".
      PathRecord record{child.attr("id"), child.attr("data-bq-name"), child.attr("data-bq-kind"), child.attr("d")};
      if (record.kind.empty()) record.kind = "saved";
      records.push_back(std::move(record));
    }
    // The first svg element ends the search even when it held no path.
    break;
  }
  return records;
}

std::vector<Guide> paths_scene_guides(std::string_view text) {
  std::vector<Guide> guides;
  // A plain substring test spares the full parse when no guide attribute can be there. A match in
  // some other place costs only the parse, because the loops below check the structure.
  if (text.find("data-wexo-guide") == std::string_view::npos) return guides;
  const svgscene::Document document = svgscene::parse_svg(text);
  for (const svgscene::Node& top : document.root.children) {
    if (top.type != svgscene::NodeType::element || top.kind != svgscene::ElementKind::svg) continue;
    for (const svgscene::Node& layer : top.children) {
      if (layer.type != svgscene::NodeType::element || !svgscene::is_guides_layer(layer)) continue;
      for (const svgscene::Node& guide : layer.children) {
        if (guide.type != svgscene::NodeType::element) continue;
        const std::string orientation = guide.attr("data-wexo-guide");
        if (orientation != "v" && orientation != "h") continue;
        const bool vertical = orientation == "v";
        // A vertical guide is placed by its x and a horizontal one by its y, so one end of the
        // line is enough: "v" with x1 of 120 gives {true, 120}. NaN and infinite positions are
        // dropped.
        const double position = guide.num_attr(vertical ? "x1" : "y1", 0);
        if (std::isfinite(position)) guides.push_back({vertical, position});
      }
      // Later guides layers are not read, even when this one gave no guide.
      break;
    }
    break;
  }
  return guides;
}

std::string xml_escape(std::string_view text) {
  // Character-data escaping, with the attribute's delimiter added.
  const std::string data = svgscene::xml_escape(text);
  std::string out;
  out.reserve(data.size());
  for (char c : data) {
    // Ampersands are already entities in `data`, so this pass touches quotes alone; escaping
    // ampersands here as well would double them.
    if (c == '"') {
      out += "&quot;";
    } else {
      out += c;
    }
  }
  return out;
}

std::string xml_unescape(std::string_view text) {
  if (text.find('&') == std::string_view::npos) return std::string(text);
  static constexpr std::pair<std::string_view, char> kEntities[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}, {"&#39;", '\''}};
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    bool matched = false;
    if (text[i] == '&') {
      for (const auto& [entity, c] : kEntities) {
        // substr shortens itself at the end of the text, so an entity cut off there compares
        // unequal instead of being read past the end.
        if (text.substr(i, entity.size()) == entity) {
          out += c;
          // Moving past the whole entity is what keeps its result from being decoded again:
          // "&amp;lt;" yields "&" and then the plain characters "lt;", giving "&lt;" and not "<".
          i += entity.size();
          matched = true;
          break;
        }
      }
    }
    // An ampersand that starts no listed entity is copied like any other character, which also
    // moves the loop on.
    if (!matched) out += text[i++];
  }
  return out;
}

// The pointer leads into `records` and is valid only while that vector stays unchanged. Among
// equal ids the first in order is returned.
const PathRecord* find_path_record(const std::vector<PathRecord>& records, std::string_view id) {
  // Records parsed without an id attribute have an empty id; without this test an empty key could
  // match one of them.
  if (id.empty()) return nullptr;
  for (const PathRecord& record : records) {
    if (record.id == id) return &record;
  }
  return nullptr;
}

const PathRecord* find_path_by_name(const std::vector<PathRecord>& records, std::string_view name) {
  if (name.empty()) return nullptr;
  for (const PathRecord& record : records) {
    if (record.name == name) return &record;
  }
  return nullptr;
}

const PathRecord* find_work_path(const std::vector<PathRecord>& records) {
  for (const PathRecord& record : records) {
    if (is_work_path(record)) return &record;
  }
  return nullptr;
}

// Gaps are filled first: with "path-1" and "path-3" present the result is "path-2". Nothing is
// reserved, so a second call before the new record is added returns the same id.
std::string next_path_id(const std::vector<PathRecord>& records) {
  std::unordered_set<std::string> used;
  for (const PathRecord& record : records) used.insert(record.id);
  for (int n = 1; n < kNumberedLimit; ++n) {
    std::string candidate = "path-" + std::to_string(n);
    if (!used.contains(candidate)) return candidate;
  }
  return "path-x";
}

// Names are compared exactly, case included: with base "Path" and "Path 1" taken the result is
// "Path 2", while an existing "path 2" does not block it.
std::string unique_path_name(const std::vector<PathRecord>& records, const std::string& base) {
  std::unordered_set<std::string> used;
  for (const PathRecord& record : records) used.insert(record.name);
  for (int n = 1; n < kNumberedLimit; ++n) {
    std::string candidate = base + " " + std::to_string(n);
    if (!used.contains(candidate)) return candidate;
  }
  return base;
}

}  // namespace photodoc
