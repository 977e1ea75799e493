// The New Document dialog's settings: units and resolution, typed text in
// the locale's form and the comma fallback, limits, the estimate, the
// clipboard preset and what OK remembers.

#include "Brenlow/models/window-controller/WexoNewDivuzDocument.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "platform/user_defaults.h"

namespace brenlow {
namespace {

// Names the user defaults that the constructor reads and accept writes. The fixture clears this
// list around each test and the cancel test walks it too, so a new remembered setting has to be
// added here or its value leaks into the next test.
constexpr const char* kKeys[] = {"WexoNewDivuzWidth",      "WexoNewDivuzHeight",          "WexoNewDivuzUnit",
                                 "WexoNewDivuzResolution", "WexoNewDivuzResolutionPerCM", "WexoNewDivuzMode",
                                 "WexoNewDivuzContents",   "WexoNewDocColorMode"};

// Clears the remembered settings before and after each test because UserDefaults::shared() is one
// store for the whole process, and a new WexoNewDivuzDocument starts from whatever it holds.
class NewDivuzDocumentSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* key : kKeys) platform::UserDefaults::shared().remove(key);
  }
  void TearDown() override {
    for (const char* key : kKeys) platform::UserDefaults::shared().remove(key);
    // The locale is process-wide as well, and the typed text test leaves the German one set; later
    // tests expect a decimal point in texts such as "11.111".
    std::setlocale(LC_NUMERIC, "C");
  }
  // With no clipboard size the dialog starts from the remembered values, or from 800 × 600 at 72
  // ppi when nothing is stored.
  static WexoNewDivuzDocument fresh() { return WexoNewDivuzDocument("Untitled-1", std::nullopt); }
};

TEST_F(NewDivuzDocumentSettings, lengths_convert_through_the_resolution) {
  struct Case {
    WexoNewDivuzUnit unit;
    double value;
    double ppi;
    std::int64_t pixels;
  };
  // A count is the length in inches times the resolution, rounded with halves going up: 10 mm at
  // 72 ppi is 10 / 25.4 × 72 = 28.35, so 28, and 10.5 pt gives 11. Pixels ignore the resolution,
  // so 640.5 becomes 641 at 300 ppi. A negative length gives 0, and one inch at 0.5 ppi still
  // gives 1.
  const Case cases[] = {
      {WexoNewDivuzUnit::inches, 8.5, 300, 2550},      {WexoNewDivuzUnit::points, 10.5, 72, 11},
      {WexoNewDivuzUnit::picas, 1, 72, 12},            {WexoNewDivuzUnit::millimeters, 10, 72, 28},
      {WexoNewDivuzUnit::pixels, 640.5, 300, 641},     {WexoNewDivuzUnit::inches, -2, 72, 0},
      {WexoNewDivuzUnit::inches, 1, 0.5, 1},           {WexoNewDivuzUnit::centimeters, 2.54, 118.11 * 2.54, 300},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pixel_count(c.unit, c.value, c.ppi), c.pixels) << raw_value(c.unit) << " " << c.value;
  }
  // Counts past 64 bits clamp; a count that is no number is refused.
  EXPECT_EQ(pixel_count(WexoNewDivuzUnit::inches, 1e300, 300), INT64_MAX);
  // 1e19 is above the largest 64-bit count, about 9.22e18. The clamp has to come before the
  // conversion, since casting a double that is out of range to an integer is undefined.
  EXPECT_EQ(pixel_count(WexoNewDivuzUnit::pixels, 1e19, 72), INT64_MAX);
  // This product overflows to infinity, while 1e300 × 300 above is still a finite number, which is
  // why one is refused and the other clamped.
  EXPECT_EQ(pixel_count(WexoNewDivuzUnit::inches, 1e308, 1e308), std::nullopt);

  WexoNewDivuzDocument settings = fresh();
  settings.pxWidth = 800;
  // The texts are derived from the pixel count at 72 ppi with three decimals: 800 / 72 = 11.111
  // in, times 2.54 = 28.222 cm, times 6 = 66.667 picas.
  const std::pair<WexoNewDivuzUnit, const char*> shown[] = {{WexoNewDivuzUnit::pixels, "800"},
                                                            {WexoNewDivuzUnit::inches, "11.111"},
                                                            {WexoNewDivuzUnit::centimeters, "28.222"},
                                                            {WexoNewDivuzUnit::picas, "66.667"}};
  for (const auto& [unit, text] : shown) {
    settings.unit = unit;
    EXPECT_EQ(settings.widthText(), text);
  }
  EXPECT_EQ(settings.pxWidth, 800) << "showing another unit keeps the count";
  settings.ppi = 300;
  settings.pxWidth = 2550;
  settings.unit = WexoNewDivuzUnit::centimeters;
  // 2550 / 300 = 8.5 in, and 8.5 × 2.54 = 21.59 cm; the third decimal is a zero and is dropped.
  EXPECT_EQ(settings.widthText(), "21.59");
}

TEST_F(NewDivuzDocumentSettings, the_resolution_reads_per_inch_or_per_centimetre) {
  WexoNewDivuzDocument settings = fresh();
  // ppi is held per inch whatever the flag says; the flag decides how the text is read and shown.
  // 118.11 per centimetre × 2.54 = 299.9994 per inch.
  settings.resolutionPerCM = true;
  settings.typeResolution("118.11");
  EXPECT_NEAR(settings.ppi, 299.9994, 1e-9);
  settings.resolutionPerCM = false;
  // Three decimals would show 299.999 here, so the resolution text is rounded more coarsely than
  // the lengths are.
  EXPECT_EQ(settings.resolutionText(), "300");
  settings.typeResolution("0.2");
  EXPECT_EQ(settings.ppi, 1) << "raised to one pixel per inch";
  settings.typeResolution("many");
  EXPECT_EQ(settings.ppi, 1) << "unreadable text changes nothing";
}

TEST_F(NewDivuzDocumentSettings, typed_text_reads_in_the_locale_and_with_the_comma_fallback) {
  const char* original_width = "800";
  for (const char* locale : {"C", "de_DE.UTF-8"}) {
    if (!std::setlocale(LC_NUMERIC, locale)) {
      // A missing locale counts as a failure and not as a skip, because the German half of the
      // checks would otherwise drop out unnoticed.
      ADD_FAILURE() << locale << " is not installed";
      continue;
    }
    // Reading gives the same numbers in both locales; the formatted text is what differs.
    const bool german = std::string(locale) != "C";
    EXPECT_EQ(read_field_number(" 1,5\t"), 1.5) << locale;
    // In German the point is no decimal separator, yet the text must read as 2.25 and not as 2 or
    // 225.
    EXPECT_EQ(read_field_number("2.25"), 2.25) << locale;
    EXPECT_EQ(read_field_number("1e3"), 1000) << locale << ": read by the fallback";
    EXPECT_EQ(read_field_number(""), std::nullopt);
    EXPECT_EQ(read_field_number("  "), std::nullopt);
    // Text left over after the number refuses the whole field; it is not read as 12.
    EXPECT_EQ(read_field_number("12 px"), std::nullopt);
    EXPECT_EQ(format_field_number(11.1111, 3), german ? "11,111" : "11.111");

    WexoNewDivuzDocument settings = fresh();
    settings.unit = WexoNewDivuzUnit::inches;
    settings.ppi = 300;
    settings.typeWidth("8,5");
    EXPECT_EQ(settings.pxWidth, 2550) << locale;
    // Unreadable text keeps the last good count, here 8.5 × 300 = 2550.
    settings.typeWidth("nothing");
    EXPECT_EQ(settings.pxWidth, 2550);
    settings.unit = WexoNewDivuzUnit::pixels;
    settings.pxHeight = 600;
    settings.typeHeight(original_width);
    EXPECT_EQ(settings.pxHeight, 800);
  }
}

TEST_F(NewDivuzDocumentSettings, limits_disable_ok_and_name_the_first_size_over) {
  struct Case {
    std::int64_t width, height;
    bool invalid;
    const char* message;
  };
  // Both limits are inclusive: 30720 × 32767 passes and one pixel more on either side fails. With
  // both sides over, the width is the one named. A zero width is invalid too, but has no message
  // to show.
  const Case cases[] = {
      {30721, 100, true, "The width cannot exceed 30720 pixels."},
      {100, 32768, true, "The height cannot exceed 32767 pixels."},
      {30721, 32768, true, "The width cannot exceed 30720 pixels."},
      {0, 100, true, ""},
      {30720, 32767, false, ""},
  };
  for (const Case& c : cases) {
    WexoNewDivuzDocument settings = fresh();
    settings.pxWidth = c.width;
    settings.pxHeight = c.height;
    EXPECT_EQ(settings.isSizeInvalid(), c.invalid) << c.width << "×" << c.height;
    EXPECT_EQ(settings.sizeMessage(), c.message);
    // Hands the settings' own texts back, as OK does with untouched fields, so accept must reach
    // the same verdict as isSizeInvalid and return nothing for a size it refuses.
    EXPECT_EQ(settings.accept(settings.name, settings.widthText(), settings.heightText(), settings.resolutionText())
                  .has_value(),
              !c.invalid);
  }
}

TEST_F(NewDivuzDocumentSettings, estimates_count_channels_without_bit_depth) {
  struct Case {
    std::int64_t width, height;
    int mode;
    const char* text;
  };
  // The estimate is width × height × channels in bytes, divided by 1024 per unit step. Mode 3 has
  // three channels: 1,440,000 / 1,048,576 = 1.37, shown as 1.4M. Mode 0 has one: 480,000 / 1024 =
  // 468.75, so 468.8K. Mode 4 has four, and its 4,026,408,960 bytes exceed a signed 32-bit number;
  // gigabytes get two decimals. Mode 5 counts three, so 300 bytes are 0.3K and not 0K.
  const Case cases[] = {{800, 600, 3, "1.4M"}, {800, 600, 0, "468.8K"}, {30720, 32767, 4, "3.75G"},
                        {10, 10, 5, "0.3K"}};
  for (const Case& c : cases) {
    WexoNewDivuzDocument settings = fresh();
    settings.pxWidth = c.width;
    settings.pxHeight = c.height;
    settings.mode = c.mode;
    EXPECT_EQ(settings.estimatedSizeText(), c.text);
  }
  EXPECT_EQ(fresh().sizeLine(), "1.4M  —  800 px × 600 px");
}

TEST_F(NewDivuzDocumentSettings, bitmap_and_indexed_take_no_transparent_contents) {
  WexoNewDivuzDocument settings = fresh();
  settings.contents = 2;
  // The contents follow the mode through setMode: mode 1 keeps choice 2, while mode 0 puts it back
  // to 0 and disables the control.
  settings.setMode(1);
  EXPECT_EQ(settings.contents, 2);
  EXPECT_TRUE(settings.contentsEnabled());
  settings.setMode(0);
  EXPECT_EQ(settings.contents, 0);
  EXPECT_FALSE(settings.contentsEnabled());
}

TEST_F(NewDivuzDocumentSettings, start_from_the_clipboard_then_the_remembered_settings) {
  platform::UserDefaults& defaults = platform::UserDefaults::shared();
  // Stored values that cannot be used are each replaced by their own default: a zero width, a
  // negative resolution, an unknown unit and a text where the mode's number belongs.
  defaults.set("WexoNewDivuzWidth", 0);
  defaults.set("WexoNewDivuzResolution", -1);
  defaults.set("WexoNewDivuzUnit", "furlongs");
  defaults.set("WexoNewDivuzMode", "grey");
  WexoNewDivuzDocument plain = fresh();
  EXPECT_EQ(plain.pxWidth, 800);
  EXPECT_EQ(plain.pxHeight, 600);
  EXPECT_EQ(plain.ppi, 72);
  EXPECT_EQ(plain.unit, WexoNewDivuzUnit::pixels);
  EXPECT_EQ(plain.mode, 3);

  // A clipboard image's size goes before the remembered one. Its resolution does so only if it has
  // one: 144 wins over the stored 240, and without it 240 stands.
  defaults.set("WexoNewDivuzResolution", 240.0);
  WexoNewDivuzDocument with_dpi("x", WexoClipboardImageSize{1200, 800, 144.0});
  EXPECT_EQ(with_dpi.pxWidth, 1200);
  EXPECT_EQ(with_dpi.pxHeight, 800);
  EXPECT_EQ(with_dpi.ppi, 144);
  WexoNewDivuzDocument without_dpi("x", WexoClipboardImageSize{1200, 800, std::nullopt});
  EXPECT_EQ(without_dpi.ppi, 240) << "the remembered resolution stays";
}

TEST_F(NewDivuzDocumentSettings, ok_remembers_and_cancel_leaves_the_defaults) {
  platform::UserDefaults& defaults = platform::UserDefaults::shared();
  {
    // The dialog is dropped without accept, as Cancel does, and the inner scope ends its life
    // before the keys are checked, so a write on destruction would show as well.
    WexoNewDivuzDocument cancelled = fresh();
    cancelled.pxWidth = 5;
  }
  for (const char* key : kKeys) EXPECT_FALSE(defaults.contains(key)) << key;

  WexoNewDivuzDocument settings = fresh();
  settings.unit = WexoNewDivuzUnit::inches;
  settings.ppi = 300;
  settings.setMode(1);
  // The texts passed to accept decide the size, not the counts held so far: 8.5 in × 300 = 2550
  // and 2 in × 300 = 600. An empty name becomes "Untitled".
  std::optional<WexoNewDocModel> record = settings.accept("", "8.5", "2", settings.resolutionText());
  ASSERT_TRUE(record);
  EXPECT_EQ(record->name, "Untitled");
  EXPECT_TRUE(record->isDivuz);
  EXPECT_EQ(record->pixelWidth, 2550);
  EXPECT_EQ(record->pixelHeight, 600);
  EXPECT_EQ(record->pageWidth, 2550);
  EXPECT_EQ(record->divuzMode, 1);
  EXPECT_EQ(defaults.get_string("WexoNewDivuzUnit", ""), "in");
  EXPECT_EQ(defaults.get_int("WexoNewDivuzWidth", 0), 2550);
  EXPECT_EQ(defaults.get_int("WexoNewDivuzMode", 0), 1);
  EXPECT_EQ(defaults.get_double("WexoNewDivuzResolution", 0), 300);
  EXPECT_EQ(defaults.get_string("WexoNewDocColorMode", ""), "rgb");

  // A new dialog reads the stored unit and pixel count back, which shows that the values are
  // written in a form the constructor accepts.
  WexoNewDivuzDocument again = fresh();
  EXPECT_EQ(again.unit, WexoNewDivuzUnit::inches);
  EXPECT_EQ(again.pxWidth, 2550);
  EXPECT_EQ(WexoNewDivuzDocument("  ", std::nullopt).result().name, "  ") << "a name of blanks stays";
}

}  // namespace
}  // namespace brenlow
