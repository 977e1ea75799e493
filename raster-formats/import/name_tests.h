#pragma once

// The name tests of the import dispatcher: does a file name, a name with an
// extension, or a type identifier point at one of the program's own formats.
// Suffixes ignore case; whole-name identifiers are compared as each test says.

#include <string_view>

namespace photodoc {

// The program's own type identifiers are this prefix, a dot and a component.
inline constexpr std::string_view kOwnTypePrefix = "org.korvi";

// True when `text`, lower-cased (A to Z only), ends with `suffix` (given in lower case).
bool ends_with_nocase(std::string_view text, const char* suffix);

bool name_is_dicom(std::string_view name);
bool name_is_xcf(std::string_view name);
bool name_is_qoi(std::string_view name);
bool name_is_dpx(std::string_view name);
bool name_is_cineon(std::string_view name);
bool name_is_pfm(std::string_view name);
bool name_is_ora(std::string_view name);
bool name_is_kra(std::string_view name);
bool name_is_psp(std::string_view name);
bool name_is_pdn(std::string_view name);
bool name_is_pcx(std::string_view name);
bool name_is_sun_raster(std::string_view name);
bool name_is_xpm(std::string_view name);
bool name_is_xbm(std::string_view name);
bool name_is_wbmp(std::string_view name);

}  // namespace photodoc
