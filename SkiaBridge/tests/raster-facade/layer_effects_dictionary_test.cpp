/*
 * Pins down how layer effects are turned into a dictionary of typed values and back. One sample
 * with running numbers from 1 to 63 feeds both tests, so a value in the output points to the field
 * it came from. The first test compares the written keys with a literal text, and the second reads
 * the dictionary into an empty record. Both are needed: if writer and reader swapped the same two
 * keys, the round trip would still succeed and only the text would differ.
 */
#include "SkiaBridge/raster-facade/layer_effects_dictionary.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <variant>

namespace skiabridge {

namespace {

// Every field of every effect apart from its default and from the others.
photodoc::LayerEffects distinct_effects() {
  // The initialisers are positional and follow the declaration order of each effect's fields.
  // Adding or moving a field there shifts these numbers, and the expected text has to follow.
  photodoc::LayerEffects fx;
  fx.dropShadow = {true, {1, 2, 3}, 4, -30.5f, 6, 7};
  fx.outerGlow = {true, {8, 9, 10}, 11, 12.25f};
  fx.stroke = {true, {13, 14, 15}, 16, 17, 2};
  fx.innerShadow = {true, {18, 19, 20}, 21, 22, 23, 24, 25};
  fx.innerGlow = {true, {26, 27, 28}, 29, 30, 31, 1};
  fx.bevel = {true, 2, 1, 320, 1, 33, 3.5f, 34, 35, {36, 37, 38}, 39, {40, 41, 42}, 43};
  fx.satin = {true, {44, 45, 46}, 47, 48, 49, 50, false};
  fx.colorOverlay = {true, {51, 52, 53}, 54};
  fx.gradientOverlay = {true, {55, 56, 57}, {58, 59, 60}, 61, 62};
  fx.cornerRadius = {true, 63};
  return fx;
}

// "key=type:value" for each fixed key in table order; the type is b (bool), u
// (byte), i (int) or f (float).
std::string fixed_keys_as_text(const WexoLayerEffectsDictionary& d) {
  // Values are looked up by key, so the order of the text comes from the key table and not from
  // the dictionary. Bytes are cast to int before printing, as a stream would otherwise write them
  // as characters.
  std::ostringstream out;
  for (const std::string& key : layer_effect_keys()) {
    const WexoEffectValue& v = d.at(key);
    out << key << '=';
    if (const bool* b = std::get_if<bool>(&v)) out << "b:" << *b;
    else if (const std::uint8_t* u = std::get_if<std::uint8_t>(&v)) out << "u:" << static_cast<int>(*u);
    else if (const std::int32_t* i = std::get_if<std::int32_t>(&v)) out << "i:" << *i;
    else if (const float* f = std::get_if<float>(&v)) out << "f:" << *f;
    else out << "?";
    // Each entry ends in a space, the last one too, so the expected text also ends with one.
    out << ' ';
  }
  return out.str();
}

TEST(LayerEffectsDictionary, every_fixed_key_is_written_in_table_order_with_its_number_type) {
  LayerStyleRecord style;
  style.effects = distinct_effects();
  // The type letter matters as much as the number: an opacity of 4 stored as an int would print
  // i:4 and fail against u:4.
  EXPECT_EQ(fixed_keys_as_text(layer_effects_dictionary(style)),
            "ds.on=b:1 ds.r=u:1 ds.g=u:2 ds.b=u:3 ds.opacity=u:4 ds.angle=f:-30.5 ds.distance=f:6 ds.size=f:7 "
            "og.on=b:1 og.r=u:8 og.g=u:9 og.b=u:10 og.opacity=u:11 og.size=f:12.25 "
            "st.on=b:1 st.r=u:13 st.g=u:14 st.b=u:15 st.opacity=u:16 st.size=f:17 st.position=i:2 "
            "is.on=b:1 is.r=u:18 is.g=u:19 is.b=u:20 is.opacity=u:21 is.angle=f:22 is.distance=f:23 is.choke=f:24 is.size=f:25 "
            "ig.on=b:1 ig.r=u:26 ig.g=u:27 ig.b=u:28 ig.opacity=u:29 ig.choke=f:30 ig.size=f:31 ig.source=i:1 "
            "be.on=b:1 be.style=i:2 be.technique=i:1 be.depth=f:320 be.direction=i:1 be.size=f:33 be.soften=f:3.5 be.angle=f:34 be.altitude=f:35 "
            "be.hi.r=u:36 be.hi.g=u:37 be.hi.b=u:38 be.hi.opacity=u:39 be.sh.r=u:40 be.sh.g=u:41 be.sh.b=u:42 be.sh.opacity=u:43 "
            "sa.on=b:1 sa.r=u:44 sa.g=u:45 sa.b=u:46 sa.opacity=u:47 sa.angle=f:48 sa.distance=f:49 sa.size=f:50 sa.invert=b:0 "
            "co.on=b:1 co.r=u:51 co.g=u:52 co.b=u:53 co.opacity=u:54 "
            "go.on=b:1 go.r1=u:55 go.g1=u:56 go.b1=u:57 go.r2=u:58 go.g2=u:59 go.b2=u:60 go.opacity=u:61 go.angle=f:62 "
            "cr.on=b:1 cr.radius=f:63 ");
}

TEST(LayerEffectsDictionary, a_written_dictionary_reads_back_as_the_same_effects) {
  LayerStyleRecord style;
  style.effects = distinct_effects();
  // Starts from defaults, so a key that the reader ignored would leave its field different from
  // the sample.
  LayerStyleRecord read;
  apply_layer_effects_dictionary(layer_effects_dictionary(style), read);
  EXPECT_TRUE(read.effects == style.effects);
}

}  // namespace

}  // namespace skiabridge
