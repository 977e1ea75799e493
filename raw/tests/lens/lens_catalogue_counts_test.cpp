// The lens catalogue the lens menu lists, counted against xmllint over
// Debian's lensfun files: every lens element once, under its maker as the
// catalogue names it (the English maker where the file gives one, so
// "Leica Camera AG" lenses count under "Leica"), a lens of two mounts once;
// liblensfun keeps one of two lenses of one maker and model whose crop
// factors differ by less than a hundredth.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/numbers.h"
#include "raw/raw_engine.h"
#include "raw/tests/support/dng_fixtures.h"
#include "testing/programs.h"

using namespace korvi::raw;

namespace {

struct XmlLens {
  std::string maker, model;
  double crop = 0;
};

// The text of one element as xmllint prints it: "&amp;" and the other
// escapes it writes decoded.
std::string element_text(const std::string& element) {
  const std::size_t open = element.find('>'), close = element.rfind("</");
  if (open == std::string::npos || close == std::string::npos || close < open) return {};
  const std::string raw = element.substr(open + 1, close - open - 1);
  std::string out;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '&') {
      out += raw[i];
      continue;
    }
    const std::size_t semi = raw.find(';', i);
    const std::string name = raw.substr(i + 1, semi - i - 1);
    if (name == "amp") out += '&';
    else if (name == "lt") out += '<';
    else if (name == "gt") out += '>';
    else if (name == "quot") out += '"';
    else if (name == "apos") out += '\'';
    else ADD_FAILURE() << "an escape the test does not read: " << name;
    i = semi;
  }
  return HeskLensTrim(out);
}

// Each lens of one file as xmllint reads it: a lens starts with its plain
// maker (every shipped lens has one, first); a later plain model replaces
// an earlier one as liblensfun does.
std::vector<XmlLens> xmllint_lenses(const std::string& file) {
  std::string out, error;
  EXPECT_TRUE(korvi::testing::run_program_output(
      {"xmllint", "--xpath", "//lens/maker | //lens/model[not(@lang)] | //lens/cropfactor", file}, &out, {}, &error))
      << file << ": " << error;
  std::vector<XmlLens> lenses;
  std::size_t at = 0;
  while ((at = out.find('<', at)) != std::string::npos) {
    const std::size_t end = out.find('\n', at);
    const std::string element = out.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? out.size() : end;
    const std::string text = element_text(element);
    if (element.rfind("<maker>", 0) == 0) {
      lenses.push_back({text, "", 0});
    } else if (lenses.empty()) {
      ADD_FAILURE() << file << ": a lens element before its maker: " << element;
    } else if (element.rfind("<maker lang=\"en\">", 0) == 0) {
      lenses.back().maker = text;
    } else if (element.rfind("<model>", 0) == 0) {
      lenses.back().model = text;
    } else if (element.rfind("<cropfactor>", 0) == 0) {
      double v = 0;
      EXPECT_TRUE(platform::parse_double(text, &v)) << element;
      lenses.back().crop = v;
    }
  }
  return lenses;
}

TEST(LensCatalogueCounts, every_maker_and_the_total_equal_xmllints_count_of_lens_elements) {
  if (!korvi::testing::program_on_path("xmllint")) GTEST_SKIP() << "xmllint (libxml2-utils) is not installed";
  const std::vector<std::string> files = rawtest::install_debian_lens_files();
  if (files.empty()) GTEST_SKIP() << "liblensfun-data-v1 is not installed";

  std::int64_t elements = 0;
  std::map<std::string, std::vector<XmlLens>> by_maker;
  for (const std::string& file : files) {
    std::string out;
    ASSERT_TRUE(korvi::testing::run_program_output({"xmllint", "--xpath", "count(//lens)", file}, &out)) << file;
    const auto counted = static_cast<std::int64_t>(korvi::testing::leading_number(out));
    // xmllint fails an empty selection: a file of cameras only is not walked.
    const std::vector<XmlLens> lenses = counted > 0 ? xmllint_lenses(file) : std::vector<XmlLens>();
    // The walk above saw every lens element of the file.
    ASSERT_EQ(std::int64_t(lenses.size()), counted) << file;
    elements += counted;
    for (const XmlLens& lens : lenses) by_maker[lens.maker].push_back(lens);
  }
  ASSERT_GT(elements, 1000);

  std::int64_t kept = 0, merged = 0;
  std::vector<std::string> makers;
  for (auto& [maker, lenses] : by_maker) {
    SCOPED_TRACE(maker);
    // Lenses of one model whose crop factors round to one hundredth apart
    // are one lens to liblensfun.
    std::vector<XmlLens> distinct;
    for (const XmlLens& lens : lenses) {
      const bool same = std::any_of(distinct.begin(), distinct.end(), [&](const XmlLens& d) {
        return d.model == lens.model && std::fabs(d.crop - lens.crop) * 100 < 1;
      });
      if (same) ++merged;
      else distinct.push_back(lens);
    }
    const std::vector<HeskLensCatalogLens> listed = HeskLensCatalog::lensesForMaker(maker);
    EXPECT_EQ(listed.size(), distinct.size());
    kept += std::int64_t(distinct.size());
    makers.push_back(maker);
  }
  EXPECT_EQ(HeskLensCatalog::makers(), makers);
  EXPECT_EQ(HeskLensCatalog::lensCount(), kept);
  EXPECT_EQ(kept + merged, elements);
  std::printf("%lld lens elements, %lld listed under %zu makers, %lld of one maker, model and crop factor kept once\n",
              static_cast<long long>(elements), static_cast<long long>(kept), makers.size(),
              static_cast<long long>(merged));
}

}  // namespace
