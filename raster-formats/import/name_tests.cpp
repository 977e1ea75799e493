/*
 * Decides from a name alone, without looking at file contents, whether it points at a given image
 * format. Each test hands its suffixes and whole-name identifiers to one matcher, which tries the
 * suffixes first and then the identifiers. Suffixes ignore ASCII case throughout, while each test
 * chooses whether its identifiers do.
 */
#include "raster-formats/import/name_tests.h"

#include <initializer_list>
#include <string>

namespace photodoc {

namespace {

// Folds only A to Z, independent of the locale: 'Q' (81) becomes 81 - 65 + 97 = 113, 'q'. Bytes of
// UTF-8 sequences pass through unchanged.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// For example, "cineon" gives "org.korvi.cineon".
std::string own_identifier(std::string_view component) {
  std::string id(kOwnTypePrefix);
  id += '.';
  id += component;
  return id;
}

// Only `text` is folded, so `lower_id` must already be lower case; a capital in it could never
// match.
bool equals_nocase(std::string_view text, std::string_view lower_id) {
  if (text.size() != lower_id.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (lower(text[i]) != lower_id[i]) return false;
  }
  return true;
}

// One name test: any suffix, or a whole-name identifier compared either on the
// lower-cased name (`fold_case`) or exactly.
bool matches(std::string_view name, std::initializer_list<const char*> suffixes,
             std::initializer_list<std::string> identifiers, bool fold_case) {
  for (const char* suffix : suffixes) {
    if (ends_with_nocase(name, suffix)) return true;
  }
  for (const std::string& id : identifiers) {
    // With `fold_case` off, "ORG.KORVI.SUNRASTER" does not match "org.korvi.sunraster".
    if (fold_case ? equals_nocase(name, id) : name == id) return true;
  }
  return false;
}

}  // namespace

// A null or empty suffix matches any text.
bool ends_with_nocase(std::string_view text, const char* suffix) {
  const std::string_view s(suffix ? suffix : "");
  // Must precede the subtraction below, which is unsigned and would wrap for a text shorter than
  // the suffix. For "SCAN.DCM" and ".dcm" it gives 8 - 4 = 4, so ".DCM" is compared.
  if (text.size() < s.size()) return false;
  return equals_nocase(text.substr(text.size() - s.size()), s);
}

bool name_is_dicom(std::string_view name) { return matches(name, {".dcm", ".dicom"}, {"org.nema.dicom"}, true); }
bool name_is_xcf(std::string_view name) { return matches(name, {".xcf"}, {"org.gimp.xcf"}, true); }
bool name_is_qoi(std::string_view name) { return matches(name, {".qoi"}, {own_identifier("qoi")}, true); }
bool name_is_dpx(std::string_view name) { return matches(name, {".dpx"}, {own_identifier("dpx")}, true); }
// The identifier ends in ".cineon", which the suffix ".cin" does not cover, so it needs its own
// entry.
bool name_is_cineon(std::string_view name) { return matches(name, {".cin"}, {own_identifier("cineon")}, true); }
bool name_is_pfm(std::string_view name) { return matches(name, {".pfm"}, {own_identifier("pfm")}, true); }
bool name_is_ora(std::string_view name) { return matches(name, {".ora"}, {"org.openraster.ora"}, true); }
bool name_is_kra(std::string_view name) { return matches(name, {".kra"}, {"org.krita.kra"}, true); }
bool name_is_psp(std::string_view name) {
  return matches(name, {".psp", ".pspimage", ".pspbrush", ".tub"}, {"com.corel.paintshoppro.image"}, false);
}
bool name_is_pdn(std::string_view name) {
  return matches(name, {".pdn"}, {"com.getpaint.pdn", own_identifier("pdn")}, false);
}
bool name_is_pcx(std::string_view name) {
  return matches(name, {".pcx"}, {"com.zsoft.pcx", own_identifier("pcx")}, false);
}
bool name_is_sun_raster(std::string_view name) {
  return matches(name, {".ras", ".sun", ".im1", ".im8", ".im24", ".im32"}, {own_identifier("sunraster")}, false);
}
// Both suffixes are needed: "a.xpm" ends in "xpm", not ".pm".
bool name_is_xpm(std::string_view name) { return matches(name, {".xpm", ".pm"}, {own_identifier("xpm")}, false); }
bool name_is_xbm(std::string_view name) {
  return matches(name, {".xbm"}, {"public.xbitmap-image", own_identifier("xbm")}, false);
}
bool name_is_wbmp(std::string_view name) { return matches(name, {".wbmp"}, {own_identifier("wbmp")}, false); }

}  // namespace photodoc
