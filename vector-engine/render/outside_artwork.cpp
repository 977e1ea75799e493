#include "vector-engine/render/outside_artwork.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "platform/base64.h"
#include "vector-engine/geometry/detached_nodes.h"
#include "vector-engine/render/image_codecs.h"
#include "vector-engine/render/image_loading.h"
#include "vector-engine/scene/ascii_text.h"
#include "vector-engine/scene/svg_reader.h"
#include "vector-engine/scene/svg_writer.h"

namespace svgscene::renderer {

namespace {

// Files one artwork may have read for it, those of its documents included.
constexpr int kMaxArtworkFiles = 4096;

struct Confinement {
  std::size_t budget = kMaxImageBytes;  // data URL bytes still to be written
  int files = kMaxArtworkFiles;
};

std::string confined_text(std::string_view svg, const platform::ReferenceScope& scope, int depth, Confinement& c,
                          bool* changed);

std::optional<std::string> data_url(std::string_view type, std::string_view bytes, Confinement& c) {
  const std::size_t length = 13 + type.size() + platform::base64_length(bytes.size());
  if (length > c.budget) return std::nullopt;
  c.budget -= length;
  std::string url;
  url.reserve(length);
  url.append("data:").append(type).append(";base64,");
  platform::base64_append(bytes, &url);
  return url;
}

// An SVG document inside the artwork, confined in turn; none past the depth
// at which pictures stop being drawn inside pictures.
std::optional<std::string> confined_document(std::string_view bytes, const platform::ReferenceScope& scope,
                                             int depth, Confinement& c) {
  if (depth + 1 >= kMaxSvgPictureDepth) return std::nullopt;
  bool changed = false;
  std::string text = confined_text(bytes, scope, depth + 1, c, &changed);
  if (!changed) return std::string(bytes);
  return text;
}

// What stands for a reference once confined: the reference itself, a data
// URL, or none.
std::optional<std::string> confined_reference(const std::string& ref, const platform::ReferenceScope& scope,
                                              int depth, Confinement& c) {
  std::string bytes;
  if (ascii_lower(ref.substr(0, 5)) == "data:") {
    if (!decode_data_uri(ref, &bytes) || !looks_like_svg(bytes)) return ref;
    const std::optional<std::string> text = confined_document(bytes, scope, depth, c);
    if (!text) return std::nullopt;
    return *text == bytes ? ref : data_url("image/svg+xml", *text, c);
  }
  const std::optional<std::filesystem::path> file = platform::reference_file(ref, scope);
  if (!file || c.files <= 0) return std::nullopt;
  --c.files;
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(*file, ec);
  if (ec || size > c.budget || !load_image_bytes(ref, scope, &bytes)) return std::nullopt;
  if (looks_like_svg(bytes)) {
    // Its own references resolve from its folder, within the same bound.
    platform::ReferenceScope inner = scope;
    inner.folder = file->parent_path().string();
    const std::optional<std::string> text = confined_document(bytes, inner, depth, c);
    return text ? data_url("image/svg+xml", *text, c) : std::nullopt;
  }
  const std::string_view type = shown_media_type(bytes);
  if (type.empty()) return std::nullopt;
  return data_url(type, bytes, c);
}

// The text with every url() that names something outside the artwork (any
// target but "#id") made "none": a paint server, clip, mask, marker, filter
// or picture of another file or an address is never the artwork's own.
std::string without_outside_urls(std::string_view text, bool* edited) {
  const std::string lower = ascii_lower(text);
  std::string out;
  std::size_t at = 0;
  for (std::size_t found = lower.find("url("); found != std::string::npos; found = lower.find("url(", at)) {
    const std::size_t close = text.find(')', found);
    const std::size_t inner_end = close == std::string_view::npos ? text.size() : close;
    const std::size_t end = close == std::string_view::npos ? text.size() : close + 1;
    std::string ref = trim(text.substr(found + 4, inner_end - found - 4));
    if (!ref.empty() && (ref.front() == '"' || ref.front() == '\'')) ref.erase(0, 1);
    if (!ref.empty() && ref.front() == '#') {
      out.append(text.substr(at, end - at));
    } else {
      out.append(text.substr(at, found - at)).append("none");
      *edited = true;
    }
    at = end;
  }
  out.append(text.substr(at));
  return out;
}

std::string confined_text(std::string_view svg, const platform::ReferenceScope& scope, int depth, Confinement& c,
                          bool* changed) {
  Document parsed = parse_svg(svg);
  bool edited = false;
  std::vector<Node*> stack{&parsed.root};
  while (!stack.empty()) {
    Node* node = stack.back();
    stack.pop_back();
    // A hyperlink's target is never loaded.
    const bool hyperlink = local_name(node->tag) == "a";
    if (local_name(node->tag) == "style") {
      for (Node& text : node->children) {
        if (text.type == NodeType::element || ascii_lower(text.text).find("url(") == std::string::npos) continue;
        bool outside = false;
        std::string kept = without_outside_urls(text.text, &outside);
        if (outside) {
          text.text = std::move(kept);
          edited = true;
        }
      }
    }
    for (std::size_t i = 0; i < node->attrs.size();) {
      Attr& attr = node->attrs[i];
      const std::string_view name = local_name(attr.qname);
      std::optional<std::string> kept = attr.value;
      if (name == "link-href") {
        // The file a linked picture was placed from, for the Links palette.
        const std::optional<std::filesystem::path> file = platform::reference_file(trim(attr.value), scope);
        kept = file ? std::optional<std::string>(file->string()) : std::nullopt;
      } else if ((name == "href" && !hyperlink) || name == "orig-href") {
        const std::string ref = trim(attr.value);
        if (!ref.empty() && ref.front() != '#') {
          kept = confined_reference(ref, scope, depth, c);
          if (kept && *kept == ref) kept = attr.value;
        }
      } else if (ascii_lower(attr.value).find("url(") != std::string::npos) {
        bool outside = false;
        std::string confined = without_outside_urls(attr.value, &outside);
        if (outside) kept = std::move(confined);
      }
      if (!kept) {
        node->attrs.erase(node->attrs.begin() + static_cast<std::ptrdiff_t>(i));
        edited = true;
        continue;
      }
      if (*kept != attr.value) {
        put_attr_value(attr, *kept);
        edited = true;
      }
      ++i;
    }
    for (Node& child : node->children) stack.push_back(&child);
  }
  *changed = edited;
  return edited ? to_xml(parsed.root) : std::string(svg);
}

}  // namespace

std::string confine_artwork(std::string_view svg, const platform::ReferenceScope& scope) {
  Confinement confinement;
  bool changed = false;
  return confined_text(svg, scope, 0, confinement, &changed);
}

}  // namespace svgscene::renderer
