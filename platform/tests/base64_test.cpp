#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/base64.h"

namespace {

TEST(Base64, strict_decoding_refuses_what_an_encoder_never_writes) {
  struct Case {
    const char* text;
    bool ok;
    const char* bytes;
  } cases[] = {
      {"", true, ""},          {"Zm9v", true, "foo"},      {"Zm9vYg==", true, "foob"}, {"Zm9vYmE=", true, "fooba"},
      {"Zm9vYg", false, ""},   {"Zm9vYg=", false, ""},     {"Zm9v YmFy", false, ""},   {"Zm9vYh==", false, ""},
      {"Zm=vYg==", false, ""}, {"Zm9vYmFy\n", false, ""},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(platform::base64_decode_strict(c.text, &out), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(out, c.bytes);
    }
  }
  for (std::string bytes : {std::string("\0\xff\x10", 3), std::string(1000, 'q')}) {
    std::string out;
    ASSERT_TRUE(platform::base64_decode_strict(platform::base64_encode(bytes), &out));
    EXPECT_EQ(out, bytes);
  }
}

}  // namespace

namespace {

TEST(Base64, wrapped_decoding_skips_breaks_and_padding_and_stops_at_other_characters) {
  struct Case {
    const char* text;
    bool ok;
    const char* bytes;
  } cases[] = {
      {"", true, ""},
      {" Zm9v\r\n YmFy\t", true, "foobar"},
      {"Zm9vYg==", true, "foob"},
      {"Zm=9vYg", true, "foob"},    // padding in the middle is skipped like a space
      {"Zm9vY", true, "foo"},       // leftover bits are dropped
      {"Zm9v*YmFy", false, "foo"},  // what came before the stray character stays
      {"Zm9v-_", false, "foo"},     // the URL alphabet is not this one
      {"Zm9vYm\nFyYmF6", true, "foobarbaz"},  // a break inside a group of four
      {"Zm9vY*mFy", false, "foo"},            // a stray character inside a group
      {"Z m9vYmFy", true, "foobar"},          // the groups after a break start off a byte
  };
  for (const Case& c : cases) {
    std::string out = "junk";
    EXPECT_EQ(platform::base64_decode_wrapped(c.text, &out), c.ok) << c.text;
    EXPECT_EQ(out, c.bytes) << c.text;
  }
  // Every byte value, wrapped at 76 and at an odd column, decodes back.
  std::string bytes;
  for (int k = 0; k < 3000; ++k) bytes.push_back(static_cast<char>((k * 7 + k / 256) & 0xff));
  const std::string text = platform::base64_encode(bytes);
  for (const std::size_t width : {std::size_t{76}, std::size_t{33}}) {
    std::string wrapped;
    for (std::size_t i = 0; i < text.size(); i += width) wrapped += text.substr(i, width) + "\r\n";
    std::string out;
    EXPECT_TRUE(platform::base64_decode_wrapped(wrapped, &out));
    EXPECT_EQ(out, bytes) << width;
  }
}

// Inputs of megabytes are encoded in bands: every slice of the result is
// what the slice of the input alone encodes to, across band boundaries and
// with each remainder, after a target's own text.
TEST(Base64, a_large_input_encodes_as_its_slices_do) {
  for (const std::size_t size : {std::size_t(3) << 20, (std::size_t(3) << 20) + 1, (std::size_t(5) << 20) + 2}) {
    std::string bytes(size, '\0');
    std::uint32_t state = 7;
    for (char& c : bytes) {
      state = state * 1103515245u + 12345u;
      c = static_cast<char>(state >> 24);
    }
    std::string out = "data:;base64,";
    platform::base64_append(bytes, &out);
    ASSERT_EQ(out.size(), 13 + platform::base64_length(size)) << size;
    EXPECT_EQ(out.substr(0, 13), "data:;base64,");
    const std::string encoded = out.substr(13);
    for (const std::size_t at : {std::size_t(0), std::size_t(3) << 18, (std::size_t(3) << 18) - 3, size / 3 * 3 - 3}) {
      const std::string slice = bytes.substr(at, 3000);
      EXPECT_EQ(encoded.substr(at / 3 * 4, platform::base64_length(slice.size())), platform::base64_encode(slice))
          << size << " at " << at;
    }
    std::string back;
    ASSERT_TRUE(platform::base64_decode_strict(encoded, &back)) << size;
    EXPECT_TRUE(back == bytes) << size;
  }
}

}  // namespace
