/*
 * Tests a buffer whose capacity comes in whole memory pages. reserve is checked for when it keeps
 * its block, grow for carrying old bytes over into a larger one, and release for unmapping the
 * pages. The tests write up to the full capacity, so a capacity larger than the real mapping would
 * crash or damage other memory.
 */
#include "platform/page_buffer.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Whether any page of [data, data + bytes) is still mapped; takes no memory.
bool any_page_mapped(std::uint8_t* data, std::size_t bytes, std::size_t page) {
  for (std::size_t at = 0; at < bytes; at += page) {
    unsigned char resident = 0;
    errno = 0;
    // mincore fails with ENOMEM when the range is not mapped; every other outcome is counted as
    // mapped. It writes one byte per page, so a single byte is enough here.
    if (::mincore(data + at, page, &resident) == 0 || errno != ENOMEM) return true;
  }
  return false;
}

TEST(PageBuffer, holds_what_is_asked_grows_only_when_it_must_and_gives_its_pages_back) {
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  struct Step {
    std::size_t ask;
    std::size_t capacity;  // after the step
    bool grows;
  };
  const Step steps[] = {
      {0, page, true},          {1, page, false},          {page, page, false},
      {page + 1, 2 * page, true}, {3 * page - 5, 3 * page, true}, {page, 3 * page, false},
  };
  platform::PageBuffer buffer;
  std::uint8_t* before = nullptr;
  // Requests round up to whole pages: 0 still gives one page, page + 1 gives two and 3 * page - 5
  // gives three. The last row asks for less than is held and must keep both block and capacity.
  for (const Step& s : steps) {
    std::uint8_t* data = buffer.reserve(s.ask);
    ASSERT_NE(data, nullptr) << s.ask;
    EXPECT_EQ(buffer.capacity(), s.capacity) << s.ask;
    if (!s.grows) {
      EXPECT_EQ(data, before) << s.ask;
      // This byte was written by the memset of the previous step, so it shows that the block was
      // neither replaced nor cleared.
      EXPECT_EQ(data[buffer.capacity() - 1], 0xA5) << "a block that did not grow keeps its bytes";
    }
    std::memset(data, 0xA5, buffer.capacity());
    before = data;
  }
  // Size and address are noted first, because release() resets both and the check for leftover
  // mappings needs them.
  const std::size_t held = buffer.capacity();
  buffer.release();
  EXPECT_EQ(buffer.data(), nullptr);
  EXPECT_EQ(buffer.capacity(), 0u);
  EXPECT_FALSE(any_page_mapped(before, held, page));
  // The largest size_t cannot be rounded up to a page multiple, so the request is refused and the
  // buffer stays empty.
  EXPECT_EQ(buffer.reserve(static_cast<std::size_t>(-1)), nullptr);
  EXPECT_EQ(buffer.capacity(), 0u);
}

// Growing keeps the bytes written, page after page, and gives the pages
// back like any other.
TEST(PageBuffer, growing_keeps_what_it_held) {
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  platform::PageBuffer buffer;
  ASSERT_NE(buffer.grow(10), nullptr);
  EXPECT_EQ(buffer.capacity(), page);
  std::size_t written = 0;
  for (const std::size_t ask : {page, 3 * page + 1, 2 * page, 40 * page}) {
    std::uint8_t* data = buffer.grow(ask);
    ASSERT_NE(data, nullptr) << ask;
    EXPECT_GE(buffer.capacity(), ask);
    EXPECT_EQ(buffer.capacity() % page, 0u);
    // Compares only the bytes filled in earlier rounds; the loop below then fills the rest.
    // Neighbouring bytes differ by 7, so contents shifted by one byte would be noticed.
    for (std::size_t i = 0; i < written; ++i)
      if (data[i] != static_cast<std::uint8_t>(i * 7)) FAIL() << "byte " << i << " lost growing to " << ask;
    for (std::size_t i = written; i < buffer.capacity(); ++i) data[i] = static_cast<std::uint8_t>(i * 7);
    written = buffer.capacity();
  }
  EXPECT_EQ(buffer.grow(static_cast<std::size_t>(-1)), nullptr);
  // A refused grow keeps the existing capacity, so the caller still holds its old block.
  EXPECT_EQ(buffer.capacity(), written);
  std::uint8_t* before = buffer.data();
  buffer.release();
  EXPECT_FALSE(any_page_mapped(before, written, page));
}

}  // namespace
