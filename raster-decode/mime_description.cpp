/*
 * Turns the format rows into two texts for the desktop: a list of MIME types and an XML type file.
 * Both functions walk system_formats() in table order and share no state, so either may be called
 * alone. Row text goes into the XML as it stands, so it must already be valid XML.
 */
#include "raster-decode/mime_description.h"

#include <algorithm>
#include <set>
#include <string_view>

#include "raster-decode/system_formats.h"

namespace photodoc {

std::string desktop_mime_types() {
  std::string out;
  std::set<std::string_view> seen;
  for (const SystemFormat& f : system_formats()) {
    for (std::string_view type : blank_separated(f.mime_types)) {
      // A type named by several rows keeps its first place: rows "a b" and "b c" give "a;b;c;".
      if (!seen.insert(type).second) continue;
      out.append(type);
      out += ';';
    }
  }
  return out;
}

std::string mime_definitions_xml() {
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!-- Image types Korvi opens that the shared MIME database does not know yet.\n"
      "     Types it knows already are not repeated here. -->\n"
      "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
  for (const SystemFormat& f : system_formats()) {
    const MimeDefinition& d = f.defines_mime;
    if (!d.type) continue;
    out += "  <mime-type type=\"" + std::string(d.type) + "\">\n";
    out += "    <comment>" + std::string(d.comment) + "</comment>\n";
    if (d.sub_class_of) out += "    <sub-class-of type=\"" + std::string(d.sub_class_of) + "\"/>\n";
    out += "    <generic-icon name=\"image-x-generic\"/>\n";
    // An empty string means no magic block; a row with a type must not leave this pointer null.
    if (*d.magic) {
      out += "    <magic priority=\"50\">\n";
      std::string_view magic = d.magic;
      while (!magic.empty()) {
        // The last line may lack a newline; find then answers npos, which min turns into the
        // length.
        const std::size_t end = std::min(magic.find('\n'), magic.size());
        out += "      ";
        out.append(magic.substr(0, end));
        out += '\n';
        // For "ab\ncd" this drops three characters, then two; without min the last step would pass
        // the end.
        magic.remove_prefix(std::min(end + 1, magic.size()));
      }
      out += "    </magic>\n";
    }
    for (std::string_view glob : blank_separated(d.globs)) {
      out += "    <glob pattern=\"*.";
      out.append(glob);
      out += "\"/>\n";
    }
    out += "  </mime-type>\n";
  }
  out += "</mime-info>\n";
  return out;
}

}  // namespace photodoc
