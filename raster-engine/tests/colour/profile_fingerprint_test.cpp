// Profile fingerprints: a known digest for a hand-made tag table (tags out of
// order, a description among them), agreement of copies that differ only in
// their texts, and no fingerprint for damaged tag tables.
#include <gtest/gtest.h>

#include <lcms2.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "raster-colour/lcms_objects.h"
#include "raster-colour/profile_fingerprint.h"

namespace photodoc::color {
namespace {

using Bytes = std::vector<std::uint8_t>;

void put_be(Bytes& out, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + i] = std::uint8_t(value >> (24 - 8 * i));
}

// A header naming `space`, the tag table, then each tag's data in order.
Bytes make_profile(const char* space, const std::vector<std::pair<std::string, Bytes>>& tags) {
  Bytes out(132 + 12 * tags.size(), 0);
  for (int i = 0; i < 4; ++i) out[16 + i] = std::uint8_t(space[i]);
  put_be(out, 128, std::uint32_t(tags.size()));
  for (std::size_t i = 0; i < tags.size(); ++i) {
    const std::size_t entry = 132 + 12 * i;
    for (int k = 0; k < 4; ++k) out[entry + k] = std::uint8_t(tags[i].first[k]);
    put_be(out, entry + 4, std::uint32_t(out.size()));
    put_be(out, entry + 8, std::uint32_t(tags[i].second.size()));
    out.insert(out.end(), tags[i].second.begin(), tags[i].second.end());
  }
  return out;
}

// Little CMS's sRGB serialised with another description.
Bytes srgb_described(const char* text) {
  lcms::Profile profile = lcms::make_srgb_profile();
  cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
  cmsMLUsetASCII(mlu, "en", "US", text);
  cmsWriteTag(profile.get(), cmsSigProfileDescriptionTag, mlu);
  cmsMLUsetASCII(mlu, "en", "US", "Copyright of someone else entirely");
  cmsWriteTag(profile.get(), cmsSigCopyrightTag, mlu);
  cmsMLUfree(mlu);
  return lcms::profile_bytes(profile.get());
}

TEST(ProfileFingerprint, digests_the_space_and_the_sorted_non_text_tags) {
  // Digest worked out apart: MD5 of "RGB ", then bXYZ and wtpt, each as
  // signature, little-endian size and data.
  const Bytes profile = make_profile(
      "RGB ", {{"wtpt", {1, 2, 3, 4, 5}}, {"desc", {'h', 'e', 'l', 'l', 'o'}}, {"bXYZ", {0xaa, 0xbb}}});
  ASSERT_EQ(profile.size(), 180u);
  EXPECT_EQ(profile_fingerprint(profile), "013b52695cf187f2f564eced70013fd5");
}

TEST(ProfileFingerprint, copies_differing_in_their_texts_agree_and_other_tags_do_not) {
  const Bytes first = srgb_described("sRGB built in");
  const Bytes renamed = srgb_described("A much longer name that moves every later tag");
  ASSERT_NE(first.size(), renamed.size());
  ASSERT_TRUE(profile_fingerprint(first).has_value());
  EXPECT_EQ(profile_fingerprint(first), profile_fingerprint(renamed));

  lcms::Profile linear = lcms::make_linear_srgb_profile();
  EXPECT_NE(profile_fingerprint(lcms::profile_bytes(linear.get())), profile_fingerprint(first));
  const Bytes gray = make_profile("GRAY", {{"wtpt", {1, 2, 3, 4, 5}}, {"bXYZ", {0xaa, 0xbb}}});
  const Bytes rgb = make_profile("RGB ", {{"wtpt", {1, 2, 3, 4, 5}}, {"bXYZ", {0xaa, 0xbb}}});
  EXPECT_NE(profile_fingerprint(gray), profile_fingerprint(rgb));
}

TEST(ProfileFingerprint, damaged_tag_tables_give_none) {
  const Bytes good = make_profile("RGB ", {{"wtpt", {1, 2, 3, 4, 5}}, {"bXYZ", {0xaa, 0xbb}}});
  ASSERT_TRUE(profile_fingerprint(good).has_value());
  const struct {
    const char* what;
    std::function<void(Bytes&)> damage;
  } cases[] = {
      {"131 bytes", [](Bytes& p) { p.resize(131); }},
      {"tag table cut short", [](Bytes& p) { p.resize(132 + 12); }},
      {"4097 tags", [](Bytes& p) { put_be(p, 128, 4097); }},
      {"more tags than bytes", [](Bytes& p) { put_be(p, 128, 40); }},
      {"tag past the end", [](Bytes& p) { put_be(p, 132 + 12 + 8, 3); }},
      {"offset past the end", [](Bytes& p) { put_be(p, 132 + 4, 0xfffffff0u); }},
  };
  for (const auto& c : cases) {
    Bytes damaged = good;
    c.damage(damaged);
    EXPECT_FALSE(profile_fingerprint(damaged).has_value()) << c.what;
  }
  // No tags at all still names the space.
  EXPECT_TRUE(profile_fingerprint(make_profile("RGB ", {})).has_value());
}

}  // namespace
}  // namespace photodoc::color
