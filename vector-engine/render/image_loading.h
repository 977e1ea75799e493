#pragma once

// The picture behind an image element's reference: a Base64 data URI or a
// local file.

#include <string>
#include <string_view>

#include "platform/reference_scope.h"
#include "vector-engine/render/image_codecs.h"

namespace svgscene::renderer {

// How deep SVG documents are drawn as pictures inside pictures.
inline constexpr int kMaxSvgPictureDepth = 4;

// `href` is the element's reference; `scope` says which local files it may
// name (a document's own folder, or only inside a placed file's). Only data
// URIs, "file://" references and plain paths to regular local files are
// read; other URI schemes give none. Null when nothing can be shown, and for
// SVG documents, which are drawn as documents rather than decoded.
ImageRef loadImage(std::string_view href, const platform::ReferenceScope& scope);
// A document's own reference; `base_dir` its folder (empty for a document
// without one, which then loads no relative file).
ImageRef loadImage(std::string_view href, const std::string& base_dir);

// The bytes of a "data:" URI: Base64 when its header says so, else the
// percent-encoded text; false for any other reference or empty data.
bool decode_data_uri(std::string_view href, std::string* bytes);

// The bytes behind the reference, by the rules of loadImage; false when
// nothing can be read.
bool load_image_bytes(std::string_view href, const platform::ReferenceScope& scope, std::string* bytes);
bool load_image_bytes(std::string_view href, const std::string& base_dir, std::string* bytes);

// Whether the bytes are SVG text (an svg element near the start).
bool looks_like_svg(std::string_view bytes);

}  // namespace svgscene::renderer
