// The built-in spot-colour libraries and the store of imported ones.
#include "Brenlow/models/swatch-library/WexoSpotLibraryStore.h"

#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/byte_order.h"
#include "testing/temp_dir.h"

namespace brenlow {

namespace {

using nlohmann::json;

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  // The parent folders are made first because opening a stream does not create them. The temporary
  // stream closes at the end of the statement, so the file can be read at once.
  std::ofstream(path, std::ios::binary) << bytes;
}

// An ACO file of one RGB colour named `name`.
std::string acoFile(std::u16string_view name) {
  std::vector<std::uint8_t> out;
  // The words are version 2, one colour, colour space 0 for RGB, then four components. 65535, 0
  // and 32768 become FF, 00 and 80, hence the #FF0080 expected after the import.
  for (std::uint16_t w : {2, 1, 0, 65535, 0, 32768, 0}) platform::append_be16(&out, w);
  // The length counts the terminating zero unit that is appended after the name, so "Hot" is
  // stored as 4.
  platform::append_be32(&out, static_cast<std::uint32_t>(name.size() + 1));
  for (char16_t unit : name) platform::append_be16(&out, unit);
  platform::append_be16(&out, 0);
  return std::string(out.begin(), out.end());
}

TEST(SpotLibraries, built_in_tables) {
  const std::vector<WexoSpotLibrary>& builtIn = WexoSpotLibraryStore::builtInLibraries();
  ASSERT_EQ(builtIn.size(), 2u);
  EXPECT_EQ(builtIn[0].id, "css");
  EXPECT_EQ(builtIn[0].name, "CSS / X11 Named Colors");
  ASSERT_EQ(builtIn[0].colors.size(), 148u);
  EXPECT_EQ(builtIn[1].id, "werner");
  ASSERT_EQ(builtIn[1].colors.size(), 110u);
  EXPECT_EQ(builtIn[1].colors.front().name, "Snow White");
  EXPECT_EQ(builtIn[1].colors.back().hex, "#463C32");
  std::map<std::string, std::string> css;
  for (std::size_t i = 0; i < builtIn[0].colors.size(); ++i) {
    const WexoSpotColor& colour = builtIn[0].colors[i];
    css[colour.name] = colour.hex;
    EXPECT_FALSE(colour.c) << colour.name;
    // The strict comparison proves both that the names are sorted and that none occurs twice.
    if (i > 0) EXPECT_LT(builtIn[0].colors[i - 1].name, colour.name);
  }
  EXPECT_EQ(css.at("aliceblue"), "#F0F8FF");
  EXPECT_EQ(css.at("rebeccapurple"), "#663399");
  EXPECT_EQ(css.at("darkgrey"), css.at("darkgray"));
  EXPECT_EQ(css.at("aqua"), css.at("cyan"));
  EXPECT_EQ(css.at("fuchsia"), css.at("magenta"));
  EXPECT_EQ(css.at("yellowgreen"), "#9ACD32");

  // Where the npm colour-name table is installed, ours must equal it.
  for (const char* where : {"/usr/share/nodejs/color-name/index.js", "/usr/lib/node_modules/color-name/index.js"}) {
    if (!std::filesystem::exists(where)) continue;
    std::ifstream in(where);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t seen = 0;
    for (const auto& [name, hex] : css) {
      // The opening quote is part of the search text, so "blue" cannot match inside "aliceblue".
      const std::size_t at = text.find("\"" + name + "\": [");
      ASSERT_NE(at, std::string::npos) << name;
      int r = 0, g = 0, b = 0;
      // The offset skips the name and five more characters, the two quotes, the colon, the space
      // and the bracket, and lands on the first number.
      ASSERT_EQ(std::sscanf(text.c_str() + at + name.size() + 5, "%d, %d, %d", &r, &g, &b), 3) << name;
      char expected[8];
      std::snprintf(expected, sizeof expected, "#%02X%02X%02X", r, g, b);
      EXPECT_EQ(hex, expected) << name;
      ++seen;
    }
    EXPECT_EQ(seen, 148u);
  }
}

TEST(SpotLibraries, imported_libraries_are_stored_listed_and_bounded) {
  korvi::testing::TempDir dir;
  const std::filesystem::path folder = dir / "SpotLibraries";
  writeFile(folder / "b.json", R"({"name":"beta","colors":[{"name":"x","hex":"#010203"}]})");
  writeFile(folder / "A.JSON", R"({"name":"Alpha","colors":[{"name":"y","hex":"#010203","c":1,"m":2,"y":3,"k":4}]})");
  writeFile(folder / "empty.json", R"({"name":"Empty","colors":[]})");
  writeFile(folder / "bad.json", R"({"name":"Bad","colors":[{"name":"y","hex":"#010203","c":"1"}]})");
  writeFile(folder / "notes.txt", R"({"name":"Text","colors":[{"name":"y","hex":"#010203"}]})");
  WexoSpotLibraryStore store(folder);
  // Only two of the five files load. One has no colours, one has a string where a number belongs
  // and one is not a .json file, while A.JSON shows that the case of the extension does not
  // matter.
  ASSERT_EQ(store.imported().size(), 2u);
  EXPECT_EQ(store.imported()[0].name, "Alpha");
  EXPECT_EQ(store.imported()[0].id, "ase:Alpha");
  EXPECT_EQ(store.imported()[0].colors[0].k, 4);
  EXPECT_EQ(store.imported()[1].name, "beta");
  EXPECT_EQ(store.allLibraries().size(), 4u);
  EXPECT_EQ(store.allLibraries()[0].id, "css");

  writeFile(dir / "in" / "Colours.aco", acoFile(u"Hot"));
  // The library takes its name and id from the file name without its extension, as the ACO data
  // names only the colour.
  EXPECT_EQ(store.importLibrary(dir / "in" / "Colours.aco"), "ase:Colours");
  EXPECT_EQ(store.importLibrary(dir / "in" / "Colours.aco"), "ase:Colours") << "a second import replaces the file";
  std::ifstream stored(folder / "Colours.json");
  EXPECT_EQ(json::parse(stored), json::parse(R"({"name":"Colours","colors":[{"name":"Hot","hex":"#FF0080"}]})"));
  // Alpha, beta and one Colours: importing twice did not add a second entry.
  EXPECT_EQ(store.imported().size(), 3u);

  // This file has no extension, so its format must be recognised from the bytes.
  writeFile(dir / "in" / "Plain", acoFile(u"Hot"));
  EXPECT_EQ(store.importLibrary(dir / "in" / "Plain"), "ase:Plain");

  // The first file holds valid colours and is refused for its hidden name; the second has only a
  // signature and no colours. Both must fill in the error text.
  struct Refused {
    std::filesystem::path file;
    std::string bytes;
  } refused[] = {
      {dir / "in" / ".hidden.aco", acoFile(u"Hot")},
      {dir / "in" / "nothing.ase", "ASEF"},
  };
  for (const Refused& r : refused) {
    writeFile(r.file, r.bytes);
    std::string err;
    EXPECT_FALSE(store.importLibrary(r.file, &err)) << r.file;
    EXPECT_FALSE(err.empty());
  }
  EXPECT_FALSE(store.importLibrary(dir / "in" / "missing.ase"));
  // Past the bound the file is not read at all.
  {
    std::ofstream big(dir / "in" / "big.aco", std::ios::binary);
    big << acoFile(u"Hot");
    // Seeking to the bound and writing one byte makes the file one byte too long without filling
    // the gap by hand. It starts with a valid colour, so its size is the reason for the refusal.
    // The closing brace flushes the stream before the import.
    big.seekp(static_cast<std::streamoff>(WexoSpotLibraryStore::kMaxImportBytes));
    big.put('\0');
  }
  EXPECT_FALSE(store.importLibrary(dir / "in" / "big.aco"));
  EXPECT_FALSE(std::filesystem::exists(folder / "big.json"));

  // Without a folder the store still offers the built-in libraries, but even a file that imported
  // well above is refused because there is nowhere to keep it.
  WexoSpotLibraryStore nowhere(std::nullopt);
  EXPECT_EQ(nowhere.allLibraries().size(), 2u);
  EXPECT_FALSE(nowhere.importLibrary(dir / "in" / "Colours.aco"));
}

}  // namespace

}  // namespace brenlow
