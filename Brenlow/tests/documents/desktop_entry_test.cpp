// What `make install` gives the desktop: the program, its desktop entry, its
// icon and the image types the shared MIME database does not know, each
// checked by the freedesktop tools that read them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "raster-decode/system_formats.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "korvi_build_paths.h"

namespace brenlow {
namespace {

namespace fs = std::filesystem;
using korvi::testing::program_on_path;
using korvi::testing::run_program;
using korvi::testing::run_program_output;

// Set by the build; it is the folder of the entry and XML as the project keeps them. The install
// test below reads the installed entry instead.
const fs::path kData = KORVI_DESKTOP_DATA_DIR;
const fs::path kSystemMime = "/usr/share/mime";

// A file that cannot be opened gives an empty string and no error, so callers have to notice
// missing content themselves.
std::string read_text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Empty pieces are dropped, so the closing semicolon of a desktop entry list adds nothing:
// "image/png;image/jpeg;" gives two words. The last word has no separator after it and is added
// once the loop ends.
std::set<std::string> words(std::string_view text, char separator) {
  std::set<std::string> out;
  std::string word;
  for (char c : text) {
    if (c == separator) {
      if (!word.empty()) out.insert(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) out.insert(word);
  return out;
}

// The MimeType key of the desktop entry.
std::set<std::string> desktop_types() {
  // The pattern starts with a newline so that it matches a key at the start of a line and not the
  // tail of another key. Without the key the set is empty, which the first test refuses.
  const std::string text = read_text(kData / "org.korvi.Korvi.desktop");
  std::smatch m;
  if (!std::regex_search(text, m, std::regex("\nMimeType=([^\n]*)"))) return {};
  return words(m[1].str(), ';');
}

// Type -> lower-case extensions of its globs, from the project's XML.
std::map<std::string, std::set<std::string>> own_types() {
  std::map<std::string, std::set<std::string>> out;
  const std::string text = read_text(kData / "org.korvi.Korvi-mime.xml");
  // [\s\S] also matches newlines, and the lazy repeat stops at the first closing tag, so each
  // match covers a single type.
  const std::regex type(R"re(<mime-type type="([^"]+)">([\s\S]*?)</mime-type>)re");
  const std::regex glob(R"re(<glob pattern="\*\.([^"]+)"/>)re");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), type); it != std::sregex_iterator(); ++it) {
    // Indexing creates the entry before any glob is found, so a type without globs stays in the
    // map with an empty set and the test can complain about it.
    std::set<std::string>& globs = out[(*it)[1].str()];
    // A named string, because the glob iterators below point into it for the whole inner loop.
    const std::string body = (*it)[2].str();
    for (auto g = std::sregex_iterator(body.begin(), body.end(), glob); g != std::sregex_iterator(); ++g) {
      globs.insert((*g)[1].str());
    }
  }
  return out;
}

// Type -> extensions of its globs, from the installed database.
std::map<std::string, std::set<std::string>> system_globs() {
  std::map<std::string, std::set<std::string>> out;
  std::istringstream lines(read_text(kSystemMime / "globs2"));
  for (std::string line; std::getline(lines, line);) {
    // A line reads weight:type:pattern, sometimes with flags after a further colon. In
    // "50:image/png:*.png" a is 2 and b is 12, so the type is the 9 characters from 3 and the
    // pattern starts at 13. Without a further colon the computed length is huge and substr stops
    // at the end of the line.
    const std::size_t a = line.find(':'), b = line.find(':', a + 1);
    if (line.empty() || line[0] == '#' || b == std::string::npos) continue;
    const std::string pattern = line.substr(b + 1, line.find(':', b + 1) - b - 1);
    // Patterns that are whole file names or other shapes have no extension to compare and are left
    // out.
    if (pattern.rfind("*.", 0) == 0) out[line.substr(a + 1, b - a - 1)].insert(pattern.substr(2));
  }
  return out;
}

// Every extension of the formats Korvi opens, without dots.
std::set<std::string> opened_extensions() {
  // svg is entered by hand; the other extensions come from the table of raster formats.
  std::set<std::string> out = {"svg"};
  for (const photodoc::SystemFormat& f : photodoc::system_formats()) {
    // The three lists are merged because an extension in any of them counts as one that is opened.
    // Some words carry a leading dot and some may not, so it is stripped where present.
    for (const char* list : {f.extensions, f.road_extensions, f.historical_extensions}) {
      for (std::string word : words(list, ' ')) out.insert(word[0] == '.' ? word.substr(1) : word);
    }
  }
  return out;
}

TEST(DesktopEntry, offers_korvi_for_types_it_opens_and_defines_only_types_the_database_lacks) {
  if (!fs::exists(kSystemMime / "types")) GTEST_SKIP() << "shared-mime-info is not installed";
  const std::set<std::string> known = words(read_text(kSystemMime / "types"), '\n');
  const std::map<std::string, std::set<std::string>> own = own_types();
  const std::map<std::string, std::set<std::string>> globs = system_globs();
  const std::set<std::string> listed = desktop_types();
  const std::set<std::string> opened = opened_extensions();
  std::map<std::string, std::string> claimed;  // extension -> the database's type
  for (const auto& [type, extensions] : globs) {
    // emplace keeps the first type seen for an extension and ignores later ones. That is enough
    // here, as the test asks whether an extension is taken and names one owner in its message.
    for (const std::string& ext : extensions) claimed.emplace(ext, type);
  }
  // With an empty set the loops below would run no checks and the test would pass, so a missing
  // file or key has to fail here.
  ASSERT_FALSE(listed.empty());
  ASSERT_FALSE(own.empty());
  // A type of the project's own must be new to the database, have at least one extension, take
  // none that the database already assigns, and appear in the desktop entry.
  for (const auto& [type, extensions] : own) {
    EXPECT_EQ(known.count(type), 0u) << type << " is known to the database already";
    EXPECT_FALSE(extensions.empty()) << type;
    for (const std::string& ext : extensions) {
      EXPECT_EQ(claimed.count(ext), 0u) << type << ": *." << ext << " is the database's " << claimed[ext];
    }
    EXPECT_EQ(listed.count(type), 1u) << type << " is defined but not offered";
  }
  for (const std::string& type : listed) {
    const bool ours = own.count(type) > 0;
    EXPECT_TRUE(ours || known.count(type)) << type << " is known neither to the database nor to Korvi's XML";
    // Starts with the extensions from the project's XML, if the type is defined there, and adds
    // those of the database, so both kinds of type go through the same check.
    std::set<std::string> extensions = ours ? own.at(type) : std::set<std::string>{};
    if (auto g = globs.find(type); g != globs.end()) extensions.insert(g->second.begin(), g->second.end());
    // Types the database knows by content alone have no globs to compare.
    if (extensions.empty()) continue;
    bool opens = false;
    // One extension in common is enough; a type may have further extensions that are not opened.
    for (const std::string& ext : extensions) opens = opens || opened.count(ext) > 0;
    EXPECT_TRUE(opens) << type << ": none of its extensions is one Korvi opens";
  }
}

TEST(DesktopEntry, make_install_puts_the_program_entry_icon_and_types_where_the_desktop_finds_them) {
  korvi::testing::TempDir prefix;
  std::string error;
  // Installs from the existing build folder into a temporary prefix, so the system's own folders
  // stay untouched. Naming the component limits the installation to that part of the project.
  ASSERT_TRUE(run_program({KORVI_CMAKE_COMMAND, "--install", KORVI_BUILD_DIR, "--prefix", prefix.path().string(),
                           "--component", "korvi"},
                          {}, &error))
      << error;
  const fs::path share = prefix / "share";
  const fs::path program = prefix / "bin" / "Korvi";
  const fs::path entry = share / "applications" / "org.korvi.Korvi.desktop";
  const fs::path icon = share / "icons/hicolor/scalable/apps/org.korvi.Korvi.svg";
  const fs::path types = share / "mime/packages/org.korvi.Korvi.xml";
  // Asserted, as the permission check on the next line needs the file to be there.
  ASSERT_TRUE(fs::exists(program));
  EXPECT_NE(fs::status(program).permissions() & fs::perms::owner_exec, fs::perms::none);
  for (const fs::path& file : {entry, icon, types}) EXPECT_TRUE(fs::is_regular_file(file)) << file;

  const std::string text = read_text(entry);
  // The newlines on both sides make this the whole line, so an added path or option would fail.
  EXPECT_NE(text.find("\nExec=Korvi %F\n"), std::string::npos) << "the installed program's name, with files";
  EXPECT_NE(text.find("\nIcon=org.korvi.Korvi\n"), std::string::npos) << "the installed icon's name";

  // The freedesktop tools may be absent on a build machine. Each block below runs if its tool is
  // found, and the checks above hold without them.
  if (program_on_path("desktop-file-validate")) {
    std::string report;
    EXPECT_TRUE(run_program_output({"desktop-file-validate", entry.string()}, &report, {}, &error)) << error;
    EXPECT_EQ(report, "") << "warnings count as faults";
  }
  if (program_on_path("update-mime-database")) {
    // The tool reads mime/packages and writes one XML file per type under the temporary prefix. A
    // type "image/x-foo" would become mime/image/x-foo.xml, which is the path looked for in the
    // loop.
    ASSERT_TRUE(run_program({"update-mime-database", (share / "mime").string()}, {}, &error)) << error;
    for (const auto& [type, extensions] : own_types()) {
      EXPECT_TRUE(fs::exists(share / "mime" / (type + ".xml"))) << type << " did not reach the database";
    }
  }
  if (program_on_path("rsvg-convert")) {
    const fs::path png = prefix / "icon.png";
    // Rendering at 64 by 64 shows that the SVG can be read by a renderer, which its mere presence
    // does not. The size limit then rejects a nearly empty PNG.
    ASSERT_TRUE(run_program({"rsvg-convert", "-w", "64", "-h", "64", "-o", png.string(), icon.string()}, {}, &error))
        << error;
    EXPECT_GT(fs::file_size(png), 500u) << "the icon draws something";
  }
}

}  // namespace
}  // namespace brenlow
