#pragma once

// What OpenRaster files hold, for the reader and the writer alike: the byte
// test, the composite-op names of blend modes (a column of the blend table),
// and the text forms of stack.xml's values: numbers, opacities, names with
// their references, and what both zip-and-XML readers share: the memory a
// file may take, the read of an XML entry and the element lookups.

#include <cstdint>
#include <string>
#include <string_view>

#include "vector-engine/scene/node.h"
#include "vector-engine/scene/svg_reader.h"

namespace photodoc {

class ZipReader;

inline constexpr std::string_view kOraMimetype = "image/openraster";

// True exactly when the file's first entry is a stored "mimetype" holding
// "image/openraster" (no line end).
bool is_ora(const std::uint8_t* bytes, std::uint64_t length);

// The composite-op written for a blend mode: "svg:src-over" for the modes the
// format has no name for, pass-through included.
std::string_view ora_composite_op_name(int blend_mode);
// The blend mode read for a composite-op; normal for any unknown text.
std::uint8_t ora_blend_mode(std::string_view composite_op);

// A base-10 integer as strtol reads it (leading white space and a sign, the
// digits that follow, the rest ignored; 0 without digits), kept to its low 32
// bits as a signed number.
std::int32_t ora_decimal_integer(std::string_view text);
// A real number with a point whatever the locale (leading white space, sign,
// decimals, exponent, the rest ignored); false when nothing could be read.
bool ora_decimal_real(std::string_view text, double* value);
// An opacity attribute as a byte: 0..1 clamped (NaN gives 0), times 255,
// rounded half away from zero; 255 when absent, empty or unreadable.
std::uint8_t ora_opacity(std::string_view text);

// x without exponent and with at most six decimals, trailing zeros dropped:
// 72 → "72", 1/3 → "0.333333", −0.0000001 → "0", NaN → "0".
std::string format_decimal6(double x);

// The value of an attribute (by local name) with its entity and character
// references decoded in one pass, as XML defines: a reference's result is
// never decoded again. Empty when absent.
std::string attribute_with_references(const svgscene::Node& element, std::string_view name);
// One pass over text as written between the quotes of an attribute.
std::string decode_xml_references(std::string_view text);

// The memory one zip-and-XML file may take for its description and its
// layers, in bytes: 8-bit RGBA pixels as many as its bytes can plausibly
// carry (the import guard's rule for one image), so a small file never opens
// into much memory; and never more than the import may still hold.
std::uint64_t archive_memory_allowance(std::uint64_t archive_length);

// Descriptions are small; one larger than this is refused unread.
inline constexpr std::uint64_t kMaxXmlEntryBytes = std::uint64_t(16) << 20;

// What reading `text` with the tolerant XML reader may cost at most: the
// text three times (the entry and two copies in the tree), two nodes for
// each markup start and two attributes for each '='.
std::uint64_t xml_tree_cost(std::string_view text);

// The XML entry `name` parsed into `tree`, its text and tree counted against
// `*allowance_left`, which is lowered by their cost. `missing` is the
// sentence for an entry that is absent or cannot be extracted; an entry
// above kMaxXmlEntryBytes or whose tree would not fit is refused with a
// sentence of its own.
bool read_xml_entry(ZipReader& zip, std::string_view name, const std::string& missing,
                    std::uint64_t* allowance_left, svgscene::Document* tree, std::string* error);

// False for a node that is no element.
bool xml_local_name_is(const svgscene::Node& node, std::string_view name);
// The first child element whose local name is `name`; null when none.
const svgscene::Node* xml_child_element(const svgscene::Node& node, std::string_view name);

}  // namespace photodoc
