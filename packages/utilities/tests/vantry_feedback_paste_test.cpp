/*
 * Checks how a pasteboard turns into feedback attachments, and which content types make a paste
 * worth offering. Each pasteboard holds a list of types, a list of files and a list of items;
 * outcome() flattens the attachments, or the error sentence, into one string that a table row can
 * compare. The TIFF converter is passed in as a function, so no real image is decoded here.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "packages/utilities/app-support/vantry_feedback_paste.h"
#include "testing/temp_dir.h"

namespace utilities {
namespace {

namespace fs = std::filesystem;
using Item = VantryPasteboard::Item;

std::string outcome(const VantryPasteboard& pasteboard) {
  try {
    std::string out;
    for (const VantryFeedbackAttachment& a : vantryPasteboardAttachments(
             pasteboard, [](const std::string& tiff) -> std::optional<std::string> {
               // Stands for a TIFF that cannot be converted; such an item yields no attachment,
               // and the paste fails with the "Copy an image or PDF" error when nothing else is
               // usable.
               if (tiff == "broken") return std::nullopt;
               return "PNG of " + tiff;
             })) {
      out += a.name() + " " + a.mimeType() + " " + a.data() + ";";
    }
    return out;
  } catch (const VantryFeedbackError& e) {
    return "error: " + e.errorDescription();
  }
}

TEST(FeedbackPaste, ItemsBecomeAttachmentsByTheirFirstPreferredType) {
  struct Case {
    const char* name;
    VantryPasteboard pasteboard;
    std::string result;
  };
  // PNG is listed first on purpose: the PDF still wins, so the order of preference is the code's
  // own and not the item's.
  const Item pdf_and_png{{{"image/png", "png1"}, {"application/pdf", "pdf1"}}};
  const Item tiff_only{{{"image/tiff", "tif1"}}};
  const Item jpeg{{{"image/jpeg", "jpg1"}}};
  // A type can be listed with no data behind it. The PNG entry is then passed over and the TIFF is
  // converted instead.
  const Item listed_without_data{{{"image/png", std::nullopt}, {"image/tiff", "tif2"}}};
  const std::vector<Case> cases = {
      {"PDF wins over PNG", {{"image/png"}, {}, {pdf_and_png}}, "Attachment-1.pdf application/pdf pdf1;"},
      {"TIFF only becomes PNG", {{"image/tiff"}, {}, {tiff_only}}, "Attachment-1.png image/png PNG of tif1;"},
      {"numbered per paste",
       {{"image/jpeg"}, {}, {jpeg, tiff_only, pdf_and_png}},
       "Attachment-1.jpg image/jpeg jpg1;Attachment-2.png image/png PNG of tif1;Attachment-3.pdf application/pdf pdf1;"},
      {"a listed type without data falls to TIFF",
       {{"image/png"}, {}, {listed_without_data}},
       "Attachment-1.png image/png PNG of tif2;"},
      {"four items are too many", {{"image/jpeg"}, {}, {jpeg, jpeg, jpeg, jpeg}},
       "error: Feedback supports at most 3 attachments, including diagnostics."},
      {"nothing usable", {{"text/uri-list"}, {}, {Item{{{"text/plain", "hi"}}}, Item{{{"image/tiff", "broken"}}}}},
       "error: Copy an image or PDF before pasting an attachment."},
      {"no items", {{}, {}, {}}, "error: Copy an image or PDF before pasting an attachment."},
      {"over 15 MiB", {{"image/png"}, {}, {Item{{{"image/png", std::string(15728641, 'x')}}}}},
       "error: Attachments exceed the 15 MiB decoded limit."},
  };
  // The size row holds 15 * 1048576 + 1 = 15728641 bytes, one more than the limit.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(outcome(c.pasteboard), c.result);
  }
}

TEST(FeedbackPaste, FilesAndCandidates) {
  korvi::testing::TempDir dir;
  auto file = [&](const std::string& name) {
    std::ofstream(dir / name) << "bytes of " << name;
    return dir / name;
  };
  VantryPasteboard two{{"text/uri-list"}, {file("a.png"), file("b.jpg")}, {}};
  EXPECT_EQ(outcome(two), "a.png image/png bytes of a.png;b.jpg image/jpeg bytes of b.jpg;");
  // Four files are refused before any is read, even missing ones.
  VantryPasteboard four{{"text/uri-list"}, {dir / "1.png", dir / "2.png", dir / "3.png", dir / "4.png"}, {}};
  EXPECT_EQ(outcome(four), "error: Feedback supports at most 3 attachments, including diagnostics.");

  struct Case {
    std::vector<std::string> types;
    bool candidate;
  };
  const std::vector<Case> cases = {
      {{"text/plain"}, false}, {{}, false},           {{"text/uri-list"}, true},  {{"image/tiff"}, true},
      {{"image/png"}, true},   {{"image/heif"}, true}, {{"application/pdf"}, true}, {{"image/gif"}, false},
  };
  // Files and items are left empty, so the answer rests on the listed types alone; text/uri-list
  // counts as a candidate even with no file present.
  for (const Case& c : cases) EXPECT_EQ(vantryPasteboardHasAttachmentCandidates({c.types, {}, {}}), c.candidate);
}

}  // namespace
}  // namespace utilities
