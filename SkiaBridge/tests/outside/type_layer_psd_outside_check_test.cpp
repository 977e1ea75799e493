// A type layer saved in a PSD as psd-tools reads it: a type layer with its
// text, where its baseline starts, and its font, size in points, colour,
// justification and faux bold, beside the pixels it is drawn as.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "SkiaBridge/master/text_measure.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/smart_objects.h"
#include "SkiaBridge/raster-facade/type_layers_job.h"
#include "platform/main_queue.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "vector-engine/geometry/path_ops.h"
#include "vector-engine/geometry/path_text.h"
#include "vector-engine/geometry/text_bounds.h"
#include "vector-engine/render/text_layout.h"

namespace skiabridge {

namespace {

// Creates one bold, centred, orange type layer, writes the document as a PSD and has a Python
// script print what psd-tools finds in it. The three printed lines are compared as one string, so
// a change to the script's print calls needs the same change in the expected text.
TEST(TypeLayerPsdOutside, psd_tools_reads_the_type_layer_and_its_text_and_style) {
  const char* python = "/usr/bin/python3";
  // Importing the module is the probe: Python exits with an error when psd_tools is missing, and
  // the test then skips.
  if (!std::filesystem::exists(python) || !korvi::testing::run_program({python, "-c", "import psd_tools"}))
    GTEST_SKIP() << "psd-tools is not installed";
  platform::mark_main_thread();
  // The measuring hook and the rasterizer are set before the layer is created, since creating and
  // saving it needs its text measured and drawn.
  svgscene::set_text_measure_hook(skiabridge::wexo_glyph_ink_measure());
  SmartObjects::installRasterizer();
  std::shared_ptr<WexoDivuzModel> model = WexoDivuzModel::create();
  std::string error;
  ASSERT_TRUE(model->files().newDocumentWithWidth(400, 200, 144, 3, 1, 0xFFFFFF, &error)) << error;
  // 48 px at 144 dpi are 24 points.
  ASSERT_NE(model->typeLayers().createTypeLayerWithText(
                "\u00a9 Korvi (2027)", 200, 150,
                {{"font-size", "48"}, {"font-family", "DejaVu Sans"}, {"fill", "#ff8000"}, {"text-anchor", "middle"},
                 {"font-weight", "bold"}},
                &error),
            0u)
      << error;
  korvi::testing::TempDir dir;
  const std::filesystem::path psd = dir.path() / "caption.psd";
  ASSERT_TRUE(model->files().writePSDToURL(psd, false, &error)) << error;

  const std::string script =
      "import sys\nfrom psd_tools import PSDImage\npsd = PSDImage.open(sys.argv[1])\n"
      "t = [l for l in psd if l.kind == 'type'][0]\n"
      "style = t.engine_dict['StyleRun']['RunArray'][0]['StyleSheet']['StyleSheetData']\n"
      "para = t.engine_dict['ParagraphRun']['RunArray'][0]['ParagraphSheet']['Properties']\n"
      "fill = [round(float(v) * 255) for v in style['FillColor']['Values']][1:]\n"
      "font = t.resource_dict['FontSet'][int(style['Font'])]['Name'].value\n"
      "print(len(psd), ascii(t.text), t.name == t.text, t.transform[4], t.transform[5])\n"
      "print(font, float(style['FontSize']), *fill, int(para['Justification']), bool(style['FauxBold']))\n"
      "print(t.width > 0 and t.height > 0, t.left < 200 < t.right, t.top < 150 <= t.bottom)\n";
  std::string out;
  ASSERT_TRUE(korvi::testing::run_program_output({python, "-c", script, psd.string()}, &out)) << out;
  // Two layers are counted, the type layer and the one the new document starts with. The baseline
  // stays in pixels (200, 150), while the size is in points: 48 * 72 / 144 = 24. Justification 2
  // is centred, from the middle anchor, which is why the layer's box must reach to both sides of x
  // = 200.
  EXPECT_EQ(out,
            "2 '\\xa9 Korvi (2027)' True 200.0 150.0\n"
            "DejaVu Sans 24.0 255 128 0 2 True\n"
            "True True True\n");
}

}  // namespace

}  // namespace skiabridge
