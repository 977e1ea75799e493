/*
 * Builds the list of filter descriptions from tables written in code. rows makes one FilterSpec
 * per filter through make_spec and the parameter helpers; build_catalogue then walks that list,
 * sets the dialog and gallery marks by id and attaches the presets whose filter id matches. The id
 * string is the only link between rows, kGallery and preset_rows, so an id spelled differently in
 * one of them is passed over with no error. Each call of build_catalogue returns a new vector; the
 * preset table alone is shared, made on first use and then only read.
 */
#include "raster-engine/filters/filter_catalog.h"

#include <map>
#include <string>
#include <utility>

// The built-in filters, their parameters, Filter Gallery marks and presets:
// the vocabulary of dialogs, Filter Gallery chains, recorded actions and the
// MCP filter tools. Ids, keys, labels and choice texts are user-visible and
// stored in documents; change none of them.

namespace photodoc::filters {

namespace {

// Fills in by hand the one parameter kind that has no helper call in this table. Only the key,
// label, kind and limits are set, and the other fields keep whatever FilterParam gives them. The
// custom row is its sole user.
FilterParam kernel_param() {
  FilterParam p;
  p.key = "kernel";
  p.label = "Kernel";
  p.kind = ParamKind::Kernel;
  p.min = -999;
  p.max = 999;
  return p;
}

// The diffusion texts shared by Dither and Palettize; index 0 differs.
std::vector<std::string> dither_choices(const char* first) {
  // A choice is known by its position in this list, with the caller's text at 0 and Sierra Lite at
  // 12. Both rows that use the list start at 5, which is Floyd–Steinberg. A text put in the middle
  // would shift the later ones and make the same number name another method, so a new method
  // belongs at the end.
  return {first,     "Bayer 2×2", "Bayer 4×4", "Bayer 8×8", "Blue Noise", "Floyd–Steinberg", "Atkinson",
          "Jarvis–Judice–Ninke", "Stucki", "Burkes", "Sierra", "Sierra Two-Row", "Sierra Lite"};
}

// Position 0 wraps, 1 repeats the edge and 2 is transparent. displace, wave and shear start at 0,
// pin_warp at 1 and perspective_warp at 2, so a new order here would change the meaning of all
// five defaults at once.
std::vector<std::string> wrap_choices() { return {"Wrap Around", "Repeat Edge Pixels", "Transparent"}; }

// Clouds, Difference Clouds and Plasma share their keys; defaults differ.
std::vector<FilterParam> noise_params(double scale, double octaves, double basis, double color) {
  // The four arguments are defaults only; the limits are the same for all three filters. A caller
  // has to pass a scale within 4..4096, octaves within 1..8, a basis within 0..4 and a color
  // within 0..2, as this function does not check them.
  return {int_param("scale", "Scale", "px", 4, 4096, scale),
          int_param("octaves", "Detail", "", 1, 8, octaves),
          int_param("roughness", "Roughness", "%", 0, 100, 50),
          int_param("contrast", "Contrast", "%", 0, 100, 0),
          choice_param("basis", "Noise", {"Perlin", "Simplex", "Value", "Cells", "Cell Walls"}, basis),
          flag_param("turbulence", "Turbulence", 0),
          choice_param("color", "Color", {"Foreground to Background", "Black to White", "Spectrum"}, color),
          int_param("seed", "Seed", "", 0, 65535, 0)};
}

// Makes the rows in a fixed order, which build_catalogue keeps. int_param and real_param take key,
// label, unit, least value, greatest value and default; angle_param has no unit, and choice_param
// ends with the position of the default text, counted from 0. A key has to be unique only within
// its row: radius and amount come back in many rows with other limits and units.
std::vector<FilterSpec> rows() {
  std::vector<FilterSpec> c;
  // One slot for each of the 91 rows below, so the vector does not reallocate and move finished
  // specs while it is being filled. The number is no limit, as a further row would still work at
  // the cost of a reallocation, but it is best raised along with the table.
  c.reserve(91);
  // An empty list means that the row declares no settings. The fourth argument differs in every
  // row and does not follow the order of the table, so a new row should take a number that no
  // other row holds.
  c.push_back(make_spec("blur", "Blur", "Blur", 4007, {}));
  c.push_back(make_spec("blur_more", "Blur More", "Blur", 4008, {}));
  c.push_back(make_spec("gaussian_blur", "Gaussian Blur", "Blur", 4003,
                        {real_param("radius", "Radius", "px", 0.1, 1000, 1)}));
  // Angle limits are chosen row by row: motion_blur runs from -360 to 360, dot_screen from -180 to
  // 180, color_halftone from 0 to 360 and twirl from -999 to 999. Code that reads an angle has to
  // accept the span of its own row and cannot assume 0 to 360.
  c.push_back(make_spec("motion_blur", "Motion Blur", "Blur", 4014,
                        {angle_param("angle", "Angle", -360, 360, 0),
                         int_param("distance", "Distance", "px", 1, 999, 10)}));
  c.push_back(make_spec("sharpen", "Sharpen", "Sharpen", 4009, {}));
  c.push_back(make_spec("sharpen_more", "Sharpen More", "Sharpen", 4010, {}));
  c.push_back(make_spec("sharpen_edges", "Sharpen Edges", "Sharpen", 4019, {}));
  // Radius has to stay a real parameter: the Web / Screen preset uses 0.6 and the Landscape one
  // 0.8, which whole pixels could not express. The four unsharp_mask presets lie inside these
  // limits, and since build_catalogue does not compare them, narrowing a limit means checking
  // preset_rows by hand.
  c.push_back(make_spec("unsharp_mask", "Unsharp Mask", "Sharpen", 4021,
                        {int_param("amount", "Amount", "%", 1, 500, 50),
                         real_param("radius", "Radius", "px", 0.1, 99.9, 1),
                         int_param("threshold", "Threshold", "levels", 0, 255, 0)}));
  c.push_back(make_spec("add_noise", "Add Noise", "Noise", 4016,
                        {real_param("amount", "Amount", "%", 0.1, 400, 12.5),
                         choice_param("distribution", "Distribution", {"Uniform", "Gaussian"}, 0),
                         flag_param("monochromatic", "Monochromatic", 0)}));
  c.push_back(make_spec("despeckle", "Despeckle", "Noise", 4020, {}));
  c.push_back(make_spec("dust_scratches", "Dust & Scratches", "Noise", 4101,
                        {int_param("radius", "Radius", "px", 1, 16, 1),
                         int_param("threshold", "Threshold", "levels", 0, 255, 0)}));
  // The footprint is chosen under the key shape, with Square at 0 and Round at 1, while maximum
  // and minimum use the key preserve with Squareness and Roundness in the same positions. The
  // numbers agree but the keys do not: a median preset that said preserve would lose that entry in
  // build_catalogue.
  c.push_back(make_spec("median", "Median", "Noise", 4012,
                        {int_param("radius", "Radius", "px", 1, 500, 1),
                         choice_param("shape", "Shape", {"Square", "Round"}, 0)}));
  c.push_back(make_spec("diffuse", "Diffuse", "Stylize", 4015,
                        {choice_param("mode", "Mode", {"Normal", "Darken Only", "Lighten Only", "Anisotropic"}, 0)}));
  c.push_back(make_spec("facet", "Facet", "Pixelate", 4013, {}));
  c.push_back(make_spec("find_edges", "Find Edges", "Stylize", 4004, {}));
  c.push_back(make_spec("mosaic", "Mosaic", "Pixelate", 4018,
                        {int_param("cell_size", "Cell Size", "px", 2, 64, 4)}));
  c.push_back(make_spec("trace_contour", "Trace Contour", "Stylize", 4017,
                        {int_param("level", "Level", "", 0, 255, 128),
                         choice_param("edge", "Edge", {"Lower", "Upper"}, 0)}));
  // scale has 1 as its least value, so neither 0 nor a negative scale is within the limits, while
  // offset runs equally far to both sides of 0. The defaults of 1 and 0 are the neutral pair for a
  // scale and an offset.
  c.push_back(make_spec("custom", "Custom", "Other", 4001,
                        {kernel_param(),
                         int_param("scale", "Scale", "", 1, 9999, 1),
                         int_param("offset", "Offset", "", -9999, 9999, 0)}));
  c.push_back(make_spec("high_pass", "High Pass", "Other", 4011,
                        {real_param("radius", "Radius", "px", 0.1, 100, 10)}));
  // maximum and minimum carry the same parameters, limits and defaults and differ only in id,
  // label and number. Settings made for one therefore fit the other, as long as both rows are
  // changed together.
  c.push_back(make_spec("maximum", "Maximum", "Other", 4005,
                        {int_param("radius", "Radius", "px", 1, 500, 1),
                         choice_param("preserve", "Preserve", {"Squareness", "Roundness"}, 0)}));
  c.push_back(make_spec("minimum", "Minimum", "Other", 4006,
                        {int_param("radius", "Radius", "px", 1, 500, 1),
                         choice_param("preserve", "Preserve", {"Squareness", "Roundness"}, 0)}));
  // This list is not wrap_choices: here 0 is the background and 2 wraps, whereas wrap_choices has
  // wrapping at 0 and transparency at 2. The key undefined_areas is the same in both, so a number
  // read under that key has a meaning only together with the filter id.
  c.push_back(make_spec("offset", "Offset", "Other", 4002,
                        {int_param("horizontal", "Horizontal", "px", -30000, 30000, 0),
                         int_param("vertical", "Vertical", "px", -30000, 30000, 0),
                         choice_param("undefined_areas", "Undefined Areas", {"Set to Background", "Repeat Edge Pixels", "Wrap Around"}, 0)}));
  c.push_back(make_spec("dither", "Dither", "Pixelate", 4102,
                        {choice_param("method", "Method", dither_choices("Threshold"), 5),
                         int_param("levels", "Levels", "", 2, 256, 2),
                         choice_param("output", "Output", {"Color", "Monochrome"}, 0),
                         int_param("amount", "Amount", "%", 0, 100, 100),
                         flag_param("serpentine", "Serpentine", 1)}));
  // In this row method picks the way the palette is built and dither picks the diffusion, while
  // the dither row keeps the diffusion under method. The number 5 lies outside the four methods
  // here, yet under dither it means Floyd–Steinberg, and 0 there is None rather than Threshold.
  c.push_back(make_spec("palettize", "Palettize", "Pixelate", 4103,
                        {choice_param("palette", "Palette", {"Adaptive", "Uniform", "Web", "Grayscale"}, 0),
                         int_param("colors", "Colors", "", 2, 256, 16),
                         choice_param("method", "Method", {"Median Cut", "Wu", "Octree", "Exact"}, 1),
                         choice_param("dither", "Dither", dither_choices("None"), 5),
                         int_param("amount", "Amount", "%", 0, 100, 100),
                         flag_param("serpentine", "Serpentine", 1)}));
  // The handler picks one angle by plane number and starts again after the fourth: plane 0 reads
  // angle_1, plane 3 reads angle_4 and plane 4 reads angle_1 once more. Four keys thus serve a
  // picture with more planes, and they have to stay spelled as the handler expects them.
  c.push_back(make_spec("color_halftone", "Color Halftone", "Pixelate", 4130,
                        {int_param("max_radius", "Max Radius", "px", 4, 127, 8),
                         angle_param("angle_1", "Channel 1", 0, 360, 108),
                         angle_param("angle_2", "Channel 2", 0, 360, 162),
                         angle_param("angle_3", "Channel 3", 0, 360, 90),
                         angle_param("angle_4", "Channel 4", 0, 360, 45)}));
  c.push_back(make_spec("crystallize", "Crystallize", "Pixelate", 4131,
                        {int_param("cell_size", "Cell Size", "px", 3, 300, 10)}));
  // Cell size is the only declared setting. The background reaches the handler as the hidden
  // __background argument, which is not part of this row, so a preset cannot supply it:
  // build_catalogue drops keys that the row does not declare.
  c.push_back(make_spec("pointillize", "Pointillize", "Pixelate", 4132,
                        {int_param("cell_size", "Cell Size", "px", 3, 300, 10)}));
  c.push_back(make_spec("hexagonal_pixelate", "Hexagonal Pixelate", "Pixelate", 4133,
                        {int_param("cell_size", "Cell Size", "px", 3, 300, 10)}));
  c.push_back(make_spec("dot_screen", "Dot Screen", "Pixelate", 4134,
                        {int_param("size", "Size", "px", 2, 100, 6),
                         angle_param("angle", "Angle", -180, 180, 0),
                         int_param("contrast", "Contrast", "", 1, 50, 10)}));
  c.push_back(make_spec("local_contrast", "Local Contrast", "Enhance", 4150,
                        {int_param("tiles", "Tiles", "", 2, 16, 8),
                         real_param("clip_limit", "Clip Limit", "", 1, 10, 2),
                         int_param("amount", "Amount", "%", 0, 100, 100),
                         choice_param("apply_to", "Apply To", {"Luminosity", "Per Channel"}, 0)}));
  // The fixed screens are given in lines per inch and the scan in dots per inch, so the two have a
  // meaning in pixels only as a ratio: a 150 lpi screen scanned at 300 dpi repeats every 2 pixels,
  // an 85 lpi one about every 3.5. Note that radius is a percentage here, not pixels as in most
  // rows that use this key.
  c.push_back(make_spec("descreen", "Descreen", "Enhance", 4151,
                        {choice_param("screen", "Screen", {"Auto (detect pattern)", "85 lpi", "133 lpi", "150 lpi", "Manual (picked peaks)"}, 0),
                         int_param("scan_dpi", "Scan Resolution", "dpi", 72, 4800, 300),
                         int_param("strength", "Strength", "%", 0, 100, 100),
                         real_param("radius", "Notch Radius", "%", 0.1, 10, 1.5),
                         int_param("protect", "Protect Below", "%", 1, 50, 6),
                         int_param("peaks", "Max Peaks", "", 1, 32, 8),
                         int_param("harmonics", "Harmonics", "", 1, 4, 2)}));
  // The three sizes are declared whatever the method is, since nothing in the helper calls ties a
  // parameter to a choice. Code that reads the values has to decide from method, 0 to 3, which of
  // them count.
  c.push_back(make_spec("remove_object", "Remove Object", "Retouch", 4170,
                        {choice_param("method", "Method", {"Auto", "Smooth (Fast Marching)", "Smooth (Navier–Stokes)", "Texture (Exemplar)"}, 0),
                         int_param("radius", "Radius", "px", 1, 64, 5),
                         int_param("patch", "Patch", "px", 3, 99, 9),
                         int_param("sample", "Sample Area", "px", 8, 500, 64)}));
  c.push_back(make_spec("average", "Average", "Blur", 4180, {}));
  c.push_back(make_spec("box_blur", "Box Blur", "Blur", 4181,
                        {int_param("radius", "Radius", "px", 1, 999, 5)}));
  c.push_back(make_spec("surface_blur", "Surface Blur", "Blur", 4182,
                        {int_param("radius", "Radius", "px", 1, 100, 5),
                         int_param("threshold", "Threshold", "levels", 2, 255, 15)}));
  // The first four defaults equal the Medium preset in preset_rows: 5, 60, 45 and 25. If a default
  // is tuned, that preset has to change with it or the two drift apart. remove_jpeg_artifact is
  // absent from the denoise presets, so they say nothing about it.
  c.push_back(make_spec("denoise", "Denoise", "Noise", 4190,
                        {int_param("strength", "Strength", "", 0, 10, 5),
                         int_param("preserve_details", "Preserve Details", "%", 0, 100, 60),
                         int_param("reduce_color_noise", "Reduce Color Noise", "%", 0, 100, 45),
                         int_param("sharpen_details", "Sharpen Details", "%", 0, 100, 25),
                         flag_param("remove_jpeg_artifact", "Remove JPEG Artifact", 0)}));
  c.push_back(make_spec("reduce_jpeg_artifacts", "Reduce JPEG Artifacts", "Noise", 4191,
                        {int_param("blockiness", "Blockiness", "%", 0, 100, 50),
                         int_param("ringing", "Ringing", "%", 0, 100, 50),
                         choice_param("block_size", "Block Size", {"8 × 8", "16 × 16"}, 0)}));
  c.push_back(make_spec("oil_paint", "Oil Paint", "Stylize", 4210,
                        {real_param("stylization", "Stylization", "", 0.1, 10, 5),
                         real_param("cleanliness", "Cleanliness", "", 0, 10, 5),
                         real_param("scale", "Scale", "", 0.1, 10, 1),
                         real_param("bristle_detail", "Bristle Detail", "", 0, 10, 5),
                         angle_param("lighting_angle", "Lighting Angle", -180, 180, 0),
                         real_param("shine", "Shine", "", 0, 10, 0)}));
  // These limits lie within those of shape_of in cartoon.cpp, which accepts up to 256 levels while
  // the row stops at 64. With the defaults, 8 levels give steps of 1/7 and smoothing 5 runs two
  // bilateral passes; cartoon_halo then counts 2 * ceil(19.5) + 2 = 42 pixels before it adds the
  // reach of the edge blur.
  c.push_back(make_spec("cartoon", "Cartoon", "Stylize", 4211,
                        {int_param("smoothing", "Smoothing", "", 0, 10, 5),
                         int_param("levels", "Levels", "", 2, 64, 8),
                         int_param("softness", "Softness", "%", 0, 100, 40),
                         int_param("edge_strength", "Edge Strength", "%", 0, 100, 70),
                         real_param("edge_width", "Edge Width", "px", 0.3, 10, 1)}));
  // Keys and labels part ways here: sigma is shown as Radius, k as Scale Ratio and phi as
  // Softness. Presets are matched by key, so a preset entry for the setting shown as Radius has to
  // be written as sigma, and one written as radius would be dropped.
  c.push_back(make_spec("line_art", "Line Art", "Stylize", 4212,
                        {choice_param("style", "Style", {"Line Art", "Soft", "Pencil Sketch", "Woodcut"}, 0),
                         real_param("sigma", "Radius", "px", 0.3, 10, 1),
                         real_param("k", "Scale Ratio", "", 1, 5, 1.6),
                         int_param("sharpness", "Sharpness", "", 0, 200, 20),
                         int_param("threshold", "Threshold", "levels", -128, 128, 0),
                         int_param("phi", "Softness", "", 1, 200, 10),
                         int_param("tone", "Tone", "%", 0, 100, 0)}));
  c.push_back(make_spec("watercolor", "Watercolor", "Stylize", 4213,
                        {int_param("smoothing", "Smoothing", "", 0, 10, 4),
                         int_param("wobble", "Wobble", "px", 0, 20, 4),
                         int_param("wobble_scale", "Wobble Scale", "px", 4, 200, 40),
                         int_param("edge_darkening", "Edge Darkening", "%", 0, 100, 50),
                         int_param("granulation", "Granulation", "%", 0, 100, 40),
                         int_param("paper_scale", "Paper Scale", "px", 2, 100, 12)}));
  // clarity and texture run both ways round 0 and start there, while dehaze goes from 0 to 100 and
  // starts at 50. Code that serves all three cannot assume one sign or one default for amount.
  c.push_back(make_spec("clarity", "Clarity", "Enhance", 4200,
                        {int_param("amount", "Amount", "%", -100, 100, 0),
                         int_param("radius", "Radius", "px", 1, 500, 50)}));
  c.push_back(make_spec("texture", "Texture", "Enhance", 4201,
                        {int_param("amount", "Amount", "%", -100, 100, 0),
                         int_param("radius", "Radius", "px", 1, 100, 4)}));
  c.push_back(make_spec("dehaze", "Dehaze", "Enhance", 4202,
                        {int_param("amount", "Amount", "%", 0, 100, 50),
                         int_param("radius", "Radius", "px", 1, 50, 7)}));
  // Shadows and highlights have the same pair of settings with the same limits, a fade from 0 and
  // a tonal width from 1, and share the single fade_radius. A change to the limits of one pair
  // should be made to the other as well.
  c.push_back(make_spec("smart_sharpen", "Smart Sharpen", "Sharpen", 4160,
                        {int_param("amount", "Amount", "%", 1, 500, 100),
                         real_param("radius", "Radius", "px", 0.1, 64, 2),
                         int_param("reduce_noise", "Reduce Noise", "%", 0, 100, 20),
                         choice_param("remove", "Remove", {"Gaussian Blur", "Lens Blur", "Motion Blur"}, 0),
                         angle_param("angle", "Angle", -360, 360, 0),
                         flag_param("more_accurate", "More Accurate", 0),
                         int_param("fade_shadow", "Fade Shadows", "%", 0, 100, 0),
                         int_param("tonal_width_shadow", "Shadow Tonal Width", "%", 1, 100, 50),
                         int_param("fade_highlight", "Fade Highlights", "%", 0, 100, 0),
                         int_param("tonal_width_highlight", "Highlight Tonal Width", "%", 1, 100, 50),
                         real_param("fade_radius", "Fade Radius", "px", 0.1, 100, 10)}));
  // The three named blurs sit one place later than in smart_sharpen, because Auto takes position
  // 0: Motion Blur is 3 here and 2 there. The keys differ as well, mode here and remove there, so
  // a number cannot be carried over unchanged.
  c.push_back(make_spec("deblur", "Deblur", "Sharpen", 4161,
                        {choice_param("mode", "Blur", {"Auto (estimate)", "Gaussian Blur", "Lens Blur", "Motion Blur"}, 0),
                         real_param("size", "Size", "px", 0.1, 64, 4),
                         angle_param("angle", "Angle", -360, 360, 0),
                         int_param("noise", "Noise", "%", 0, 100, 10),
                         int_param("amount", "Amount", "%", 1, 300, 100)}));
  c.push_back(make_spec("skin_smoothing", "Skin Smoothing", "Retouch", 4220,
                        {int_param("amount", "Amount", "%", 0, 100, 60),
                         int_param("radius", "Radius", "px", 1, 100, 8),
                         int_param("detail", "Detail", "%", 0, 100, 50)}));
  c.push_back(make_spec("red_eye", "Red Eye", "Retouch", 4221,
                        {int_param("pupil_size", "Pupil Size", "%", 0, 100, 50),
                         int_param("darken", "Darken Amount", "%", 0, 100, 50)}));
  // The row declares no parameters, so it gives a caller no settings to show. build_catalogue
  // finds this filter by its id to set has_dialog, and changing the id here without changing it
  // there would lose the mark.
  c.push_back(make_spec("liquify", "Liquify", "Distort", 4270, {}));
  c.push_back(make_spec("emboss", "Emboss", "Stylize", 4240,
                        {angle_param("angle", "Angle", -360, 360, 135),
                         int_param("height", "Height", "px", 1, 100, 3),
                         int_param("amount", "Amount", "%", 1, 500, 100)}));
  c.push_back(make_spec("solarize", "Solarize", "Stylize", 4241, {}));
  c.push_back(make_spec("glowing_edges", "Glowing Edges", "Stylize", 4242,
                        {int_param("edge_width", "Edge Width", "px", 1, 14, 2),
                         int_param("brightness", "Edge Brightness", "", 0, 20, 8),
                         int_param("smoothness", "Smoothness", "", 1, 15, 3)}));
  c.push_back(make_spec("halftone_pattern", "Halftone Pattern", "Stylize", 4243,
                        {int_param("size", "Size", "px", 1, 12, 4),
                         int_param("contrast", "Contrast", "", 0, 50, 5),
                         choice_param("pattern", "Pattern Type", {"Circle", "Dot", "Line"}, 0)}));
  c.push_back(make_spec("long_shadow", "Long Shadow", "Stylize", 4244,
                        {angle_param("angle", "Angle", -360, 360, 315),
                         int_param("length", "Length", "px", 0, 500, 40),
                         choice_param("color", "Color", {"Black", "White", "Background"}, 0),
                         int_param("opacity", "Opacity", "%", 0, 100, 100)}));
  // The order of the noise_params arguments is easy to mix up: 200 and 6 are scale and octaves,
  // and the two zeros pick Perlin and Foreground to Background. plasma passes 1 and 2 in those
  // last places, which pick Simplex and Spectrum.
  c.push_back(make_spec("clouds", "Clouds", "Render", 4280, noise_params(200, 6, 0, 0)));
  c.push_back(make_spec("difference_clouds", "Difference Clouds", "Render", 4281, noise_params(200, 6, 0, 0)));
  c.push_back(make_spec("plasma", "Plasma / Simplex Noise", "Render", 4282, noise_params(300, 3, 1, 2)));
  // vignette and bloom belong to the Render group and still appear in kGallery, so gallery
  // membership cannot be worked out from the group name.
  c.push_back(make_spec("vignette", "Vignette", "Render", 4283,
                        {int_param("amount", "Amount", "%", -100, 100, 40),
                         int_param("midpoint", "Midpoint", "%", 0, 100, 50),
                         int_param("roundness", "Roundness", "", -100, 100, 0),
                         int_param("feather", "Feather", "%", 0, 100, 50)}));
  c.push_back(make_spec("bloom", "Bloom / Glow", "Render", 4284,
                        {int_param("threshold", "Threshold", "", 0, 255, 200),
                         real_param("radius", "Radius", "px", 0.1, 250, 25),
                         int_param("intensity", "Intensity", "%", 0, 300, 100),
                         choice_param("blend", "Blend", {"Screen", "Add"}, 0)}));
  // center_x and center_y are real here and in tilt_shift, iris_blur and kaleidoscope, but whole
  // percentages in lens_flare, sunrays and chromatic_aberration. Code that handles centers for
  // several filters has to cope with fractions: 33.3 is a fitting value for this row but not for
  // those three.
  c.push_back(make_spec("radial_blur", "Radial Blur", "Blur", 4250,
                        {int_param("amount", "Amount", "", 0, 100, 10),
                         choice_param("method", "Blur Method", {"Spin", "Zoom"}, 0),
                         choice_param("quality", "Quality", {"Draft", "Good", "Best"}, 1),
                         real_param("center_x", "Center X", "%", 0, 100, 50),
                         real_param("center_y", "Center Y", "%", 0, 100, 50)}));
  c.push_back(make_spec("tilt_shift", "Tilt-Shift", "Blur", 4251,
                        {real_param("blur", "Blur", "px", 0, 500, 20),
                         real_param("center_x", "Center X", "%", 0, 100, 50),
                         real_param("center_y", "Center Y", "%", 0, 100, 50),
                         angle_param("angle", "Angle", -360, 360, 0),
                         real_param("band", "Focus Band", "%", 0, 100, 12),
                         real_param("feather", "Feather", "%", 0, 100, 25),
                         int_param("distortion", "Distortion", "%", -100, 100, 0)}));
  c.push_back(make_spec("iris_blur", "Iris Blur", "Blur", 4252,
                        {real_param("blur", "Blur", "px", 0, 500, 20),
                         real_param("center_x", "Center X", "%", 0, 100, 50),
                         real_param("center_y", "Center Y", "%", 0, 100, 50),
                         real_param("radius_x", "Width", "%", 1, 100, 45),
                         real_param("radius_y", "Height", "%", 1, 100, 45),
                         angle_param("angle", "Angle", -360, 360, 0),
                         int_param("roundness", "Roundness", "", 0, 100, 100),
                         real_param("feather", "Feather", "%", 0, 100, 30)}));
  // The edge list is a third order for uncovered areas, beside wrap_choices and the list of
  // offset: 0 is transparent, 1 extends the edge and 2 is the background. The perspective row
  // repeats it with the same default. pin_warp uses the key edge too, but with wrap_choices, where
  // only position 1 has a like meaning.
  c.push_back(make_spec("lens_correction", "Lens Correction", "Optics", 4300,
                        {real_param("distortion", "Remove Distortion", "", -100, 100, 0),
                         real_param("k2", "Distortion k₂", "", -100, 100, 0),
                         real_param("k3", "Distortion k₃", "", -100, 100, 0),
                         real_param("p1", "Decentring p₁", "", -10, 10, 0),
                         real_param("p2", "Decentring p₂", "", -10, 10, 0),
                         real_param("ca_red", "Fix Red/Cyan Fringe", "", -100, 100, 0),
                         real_param("ca_green", "Fix Green/Magenta Fringe", "", -100, 100, 0),
                         real_param("ca_blue", "Fix Blue/Yellow Fringe", "", -100, 100, 0),
                         int_param("vignette_amount", "Vignette Amount", "%", -100, 100, 0),
                         int_param("vignette_midpoint", "Vignette Midpoint", "%", 0, 100, 50),
                         int_param("perspective_v", "Vertical Perspective", "", -100, 100, 0),
                         int_param("perspective_h", "Horizontal Perspective", "", -100, 100, 0),
                         angle_param("angle", "Angle", -360, 360, 0),
                         int_param("scale", "Scale", "%", 50, 200, 100),
                         choice_param("edge", "Edge", {"Transparent", "Edge Extension", "Background Color"}, 1),
                         choice_param("interpolation", "Interpolation", {"Bilinear", "Bicubic"}, 1)}));
  // Hues are whole numbers with a degree sign as their unit and do not go through angle_param. The
  // two hue ranges do not meet, as green ends at 180 and purple begins at 220, so the two settings
  // stay at least 40 degrees apart within their limits.
  c.push_back(make_spec("defringe", "Defringe", "Optics", 4301,
                        {int_param("purple_amount", "Purple Amount", "%", 0, 100, 50),
                         int_param("purple_hue", "Purple Hue", "°", 220, 340, 285),
                         int_param("green_amount", "Green Amount", "%", 0, 100, 50),
                         int_param("green_hue", "Green Hue", "°", 60, 180, 120),
                         int_param("hue_width", "Hue Range", "°", 5, 90, 45),
                         int_param("radius", "Radius", "px", 1, 64, 10)}));
  c.push_back(make_spec("perspective", "Perspective Correction", "Optics", 4302,
                        {int_param("vertical", "Vertical Keystone", "", -100, 100, 0),
                         int_param("horizontal", "Horizontal Keystone", "", -100, 100, 0),
                         angle_param("angle", "Rotate", -180, 180, 0),
                         int_param("scale", "Scale", "%", 25, 400, 100),
                         int_param("aspect", "Aspect", "%", 50, 200, 100),
                         choice_param("edge", "Edge", {"Transparent", "Edge Extension", "Background Color"}, 1),
                         choice_param("interpolation", "Interpolation", {"Bilinear", "Bicubic"}, 1)}));
  c.push_back(make_spec("displace", "Displace", "Distort", 4260,
                        {int_param("horizontal_scale", "Horizontal Scale", "%", -999, 999, 10),
                         int_param("vertical_scale", "Vertical Scale", "%", -999, 999, 10),
                         choice_param("displacement_map", "Displacement Map", {"Stretch To Fit", "Tile"}, 0),
                         choice_param("undefined_areas", "Undefined Areas", wrap_choices(), 0)}));
  c.push_back(make_spec("pinch", "Pinch", "Distort", 4261,
                        {int_param("amount", "Amount", "%", -100, 100, 0)}));
  c.push_back(make_spec("polar_coordinates", "Polar Coordinates", "Distort", 4262,
                        {choice_param("conversion", "Conversion", {"Rectangular to Polar", "Polar to Rectangular"}, 0)}));
  c.push_back(make_spec("ripple", "Ripple", "Distort", 4263,
                        {int_param("amount", "Amount", "%", -999, 999, 100),
                         choice_param("size", "Size", {"Small", "Medium", "Large"}, 1)}));
  c.push_back(make_spec("spherize", "Spherize", "Distort", 4264,
                        {int_param("amount", "Amount", "%", -100, 100, 100),
                         choice_param("mode", "Mode", {"Normal", "Horizontal Only", "Vertical Only"}, 0)}));
  c.push_back(make_spec("twirl", "Twirl", "Distort", 4265,
                        {angle_param("angle", "Angle", -999, 999, 0)}));
  // Each range stands alone: nothing in the row ties min_wavelength to max_wavelength or
  // min_amplitude to max_amplitude, so 500 may arrive together with a maximum of 120. randomize is
  // a number from 0 to 65535 and not a flag, with the same span as seed in other rows.
  c.push_back(make_spec("wave", "Wave", "Distort", 4266,
                        {int_param("generators", "Number of Generators", "", 1, 999, 5),
                         int_param("min_wavelength", "Min. Wavelength", "px", 1, 999, 10),
                         int_param("max_wavelength", "Max. Wavelength", "px", 1, 999, 120),
                         int_param("min_amplitude", "Min. Amplitude", "px", 1, 999, 5),
                         int_param("max_amplitude", "Max. Amplitude", "px", 1, 999, 35),
                         int_param("horizontal_scale", "Horizontal Scale", "%", 0, 100, 100),
                         int_param("vertical_scale", "Vertical Scale", "%", 0, 100, 100),
                         choice_param("type", "Type", {"Sine", "Triangle", "Square"}, 0),
                         choice_param("undefined_areas", "Undefined Areas", wrap_choices(), 0),
                         int_param("randomize", "Randomize", "", 0, 65535, 0)}));
  c.push_back(make_spec("zigzag", "ZigZag", "Distort", 4267,
                        {int_param("amount", "Amount", "%", -100, 100, 10),
                         int_param("ridges", "Ridges", "", 0, 20, 5),
                         choice_param("style", "Style", {"Pond Ripples", "Out From Center", "Around Center"}, 0)}));
  // The three offsets have the same limits and start at 0, and their labels place them at the top,
  // the bottom and mid height. Note the order, in which the middle one comes last; look values up
  // by key and not by place.
  c.push_back(make_spec("shear", "Shear", "Distort", 4268,
                        {int_param("top", "Top Offset", "px", -999, 999, 0),
                         int_param("bottom", "Bottom Offset", "px", -999, 999, 0),
                         int_param("bow", "Bow (mid height)", "px", -999, 999, 0),
                         choice_param("undefined_areas", "Undefined Areas", wrap_choices(), 0)}));
  c.push_back(make_spec("lens_flare", "Lens Flare", "Render", 4290,
                        {int_param("brightness", "Brightness", "%", 0, 300, 100),
                         choice_param("lens", "Lens Type", {"50–300mm Zoom", "35mm Prime", "105mm Prime", "Movie Prime"}, 2),
                         int_param("center_x", "Center X", "%", 0, 100, 50),
                         int_param("center_y", "Center Y", "%", 0, 100, 50),
                         int_param("ghosts", "Ghosts", "", 0, 12, 6),
                         int_param("halo", "Halo", "%", 0, 200, 100),
                         int_param("streaks", "Streaks", "", 0, 16, 6)}));
  // preset is an ordinary choice parameter here, as it is in lighting_effects, and has no link to
  // the FilterPreset entries made from preset_rows. Choosing Sunset gives this one parameter the
  // value 1 and leaves spec.presets out of it. seed starts at 1 here and in glitch, but at 0 in
  // the rows made by noise_params.
  c.push_back(make_spec("light_leak", "Light Leak", "Render", 4291,
                        {int_param("amount", "Amount", "%", 0, 100, 60),
                         choice_param("preset", "Preset", {"Warm Edge", "Sunset", "Golden Hour", "Magenta Streak", "Cool Window"}, 0),
                         angle_param("angle", "Angle", -360, 360, 45),
                         int_param("position", "Position", "%", 0, 100, 0),
                         int_param("softness", "Softness", "%", 0, 100, 50),
                         int_param("texture", "Texture", "%", 0, 100, 20),
                         int_param("seed", "Seed", "", 0, 65535, 1)}));
  c.push_back(make_spec("sunrays", "Sunrays / God Rays", "Render", 4292,
                        {int_param("center_x", "Center X", "%", 0, 100, 50),
                         int_param("center_y", "Center Y", "%", 0, 100, 20),
                         int_param("threshold", "Threshold", "", 0, 255, 200),
                         int_param("amount", "Amount", "%", 0, 300, 100),
                         int_param("length", "Length", "%", 0, 100, 60),
                         int_param("decay", "Decay", "%", 0, 100, 30)}));
  c.push_back(make_spec("chromatic_aberration", "Chromatic Aberration", "Render", 4293,
                        {real_param("amount", "Amount", "px", 0, 20, 3),
                         int_param("center_x", "Center X", "%", 0, 100, 50),
                         int_param("center_y", "Center Y", "%", 0, 100, 50),
                         choice_param("falloff", "Falloff", {"Linear", "Quadratic"}, 1)}));
  c.push_back(make_spec("glitch", "Glitch / VHS / CRT", "Render", 4294,
                        {int_param("amount", "Amount", "%", 0, 100, 50),
                         choice_param("style", "Style", {"Digital Glitch", "VHS", "CRT", "Old Film"}, 0),
                         int_param("slices", "Slices", "", 0, 64, 12),
                         int_param("displacement", "Displacement", "px", 0, 200, 40),
                         int_param("channel_shift", "Channel Shift", "px", 0, 100, 8),
                         int_param("scanlines", "Scanlines", "%", 0, 100, 30),
                         int_param("noise", "Noise", "%", 0, 100, 20),
                         int_param("curvature", "Curvature", "%", 0, 100, 0),
                         int_param("seed", "Seed", "", 0, 65535, 1)}));
  // Circle stands at 0; after it the number of sides is the position plus 2, so 1 is a triangle,
  // the default 4 a hexagon and 6 an octagon. A shape put out of order would break that rule. The
  // eight channel names are fixed text and do not follow the channels that a document really has.
  c.push_back(make_spec("lens_blur", "Lens Blur", "Blur", 4320,
                        {real_param("radius", "Radius", "px", 0, 100, 15),
                         choice_param("shape", "Iris Shape", {"Circle", "Triangle (3)", "Square (4)", "Pentagon (5)", "Hexagon (6)", "Heptagon (7)", "Octagon (8)"}, 4),
                         int_param("curvature", "Blade Curvature", "", 0, 100, 0),
                         angle_param("rotation", "Rotation", 0, 360, 0),
                         choice_param("depth_source", "Depth Map", {"None", "Transparency", "Layer Mask", "Alpha Channel"}, 0),
                         choice_param("depth_channel", "Channel", {"Alpha 1", "Alpha 2", "Alpha 3", "Alpha 4", "Alpha 5", "Alpha 6", "Alpha 7", "Alpha 8"}, 0),
                         int_param("focal_distance", "Blur Focal Distance", "", 0, 255, 0),
                         flag_param("invert", "Invert Depth Map", 0),
                         int_param("brightness", "Specular Brightness", "", 0, 100, 0),
                         int_param("threshold", "Specular Threshold", "", 0, 255, 255),
                         int_param("noise_amount", "Noise Amount", "", 0, 100, 0),
                         choice_param("noise_kind", "Distribution", {"Uniform", "Gaussian"}, 0),
                         flag_param("noise_mono", "Monochromatic", 1)}));
  // The key texture stands for a different list in each row that has it: position 2 is Frosted
  // here, Canvas in texturizer and Green in lighting_effects. In light_leak the same key is a
  // percentage, and there is also a filter whose id is texture.
  c.push_back(make_spec("glass", "Glass", "Distort", 4330,
                        {int_param("distortion", "Distortion", "", 0, 20, 5),
                         int_param("smoothness", "Smoothness", "", 1, 15, 3),
                         choice_param("texture", "Texture", {"Blocks", "Canvas", "Frosted", "Tiny Lens"}, 2),
                         int_param("scaling", "Scaling", "%", 50, 200, 100),
                         flag_param("invert", "Invert", 0)}));
  c.push_back(make_spec("ocean_ripple", "Ocean Ripple", "Distort", 4331,
                        {int_param("size", "Ripple Size", "", 1, 15, 9),
                         int_param("magnitude", "Ripple Magnitude", "", 0, 20, 9)}));
  c.push_back(make_spec("mirror", "Mirror", "Distort", 4332,
                        {choice_param("axis", "Axis", {"Vertical Axis", "Horizontal Axis", "Both Axes"}, 0),
                         choice_param("mode", "Mode", {"Fold First Half", "Fold Second Half", "Reflect All"}, 0),
                         real_param("position_x", "Vertical Axis Position", "%", 0, 100, 50),
                         real_param("position_y", "Horizontal Axis Position", "%", 0, 100, 50)}));
  // The center may lie as much as 100 percent outside the usual 0 to 100 on either side, unlike
  // the centers of radial_blur and lens_flare. mirror is a choice and not a flag, though its
  // numbers read the same way: 0 is Rotational and 1 is Mirrored.
  c.push_back(make_spec("kaleidoscope", "Kaleidoscope", "Distort", 4333,
                        {int_param("segments", "Segments", "", 1, 32, 6),
                         angle_param("angle", "Angle", -360, 360, 0),
                         real_param("center_x", "Center X", "%", -100, 200, 50),
                         real_param("center_y", "Center Y", "%", -100, 200, 50),
                         choice_param("mirror", "Reflection", {"Rotational", "Mirrored"}, 1)}));
  // The corners are listed clockwise from the top left, and their defaults are (0, 0), (100, 0),
  // (100, 100) and (0, 100), the plain upright rectangle. Each coordinate may go 200 percent
  // beyond it on either side. Changing one default alone would make the starting shape skewed.
  c.push_back(make_spec("perspective_warp", "Perspective", "Distort", 4334,
                        {real_param("top_left_x", "Top Left X", "%", -200, 300, 0),
                         real_param("top_left_y", "Top Left Y", "%", -200, 300, 0),
                         real_param("top_right_x", "Top Right X", "%", -200, 300, 100),
                         real_param("top_right_y", "Top Right Y", "%", -200, 300, 0),
                         real_param("bottom_right_x", "Bottom Right X", "%", -200, 300, 100),
                         real_param("bottom_right_y", "Bottom Right Y", "%", -200, 300, 100),
                         real_param("bottom_left_x", "Bottom Left X", "%", -200, 300, 0),
                         real_param("bottom_left_y", "Bottom Left Y", "%", -200, 300, 100),
                         choice_param("undefined_areas", "Undefined Areas", wrap_choices(), 2)}));
  // height and light_height are separate keys with separate limits, 0 to 100 and 1 to 200, and are
  // easily confused. The light keys describe a single light, which starts at (30, 30) with its
  // target at (60, 60). White stands at 0 in both color lists, which therefore keep the same
  // order.
  c.push_back(make_spec("lighting_effects", "Lighting Effects", "Render", 4310,
                        {choice_param("preset", "Preset", {"Custom", "2 O'Clock Spotlight", "Blue Omni", "Circle of Light", "Crossing", "Crossing Down", "Default", "Five Lights Down", "Five Lights Up", "Flashlight", "Flood Light", "Parallel Directional", "RGB Lights", "Soft Direct Lights", "Soft Omni", "Soft Spotlight", "Three Down", "Triple Spotlight"}, 0),
                         choice_param("texture", "Texture Channel", {"None", "Red", "Green", "Blue", "Transparency", "Layer Mask"}, 0),
                         int_param("height", "Height", "", 0, 100, 50),
                         flag_param("white_is_high", "White Is High", 1),
                         choice_param("light_type", "Light Type", {"Spot", "Point", "Infinite"}, 0),
                         int_param("light_intensity", "Intensity", "%", -100, 100, 100),
                         choice_param("light_color", "Light Color", {"White", "Foreground", "Background"}, 0),
                         int_param("light_x", "Light X", "%", 0, 100, 30),
                         int_param("light_y", "Light Y", "%", 0, 100, 30),
                         int_param("light_height", "Light Height", "%", 1, 200, 60),
                         int_param("light_target_x", "Target X", "%", 0, 100, 60),
                         int_param("light_target_y", "Target Y", "%", 0, 100, 60),
                         int_param("cone", "Cone Angle", "°", 5, 85, 45),
                         int_param("hotspot", "Hotspot", "%", 0, 100, 60),
                         int_param("gloss", "Gloss", "", -100, 100, 0),
                         int_param("material", "Material", "", -100, 100, 0),
                         int_param("exposure", "Exposure", "", -100, 100, 0),
                         int_param("ambience", "Ambience", "", -100, 100, 20),
                         choice_param("ambient_color", "Ambient Color", {"White", "Foreground", "Background"}, 0)}));
  // The light directions go counterclockwise from Top in steps of 45 degrees, so the position
  // times 45 gives the turn: 2 is 90 degrees, which is Left, and 6 is 270 degrees, which is Right.
  // A new order would break this relation as well as the default.
  c.push_back(make_spec("texturizer", "Texturizer", "Stylize", 4340,
                        {choice_param("texture", "Texture", {"Brick", "Burlap", "Canvas", "Sandstone"}, 2),
                         int_param("scaling", "Scaling", "%", 50, 200, 100),
                         int_param("relief", "Relief", "", 0, 50, 4),
                         choice_param("light", "Light", {"Top", "Top Left", "Left", "Bottom Left", "Bottom", "Bottom Right", "Right", "Top Right"}, 0),
                         flag_param("invert", "Invert", 0)}));
  c.push_back(make_spec("stained_glass", "Stained Glass", "Stylize", 4341,
                        {int_param("cell_size", "Cell Size", "px", 2, 50, 20),
                         int_param("border", "Border Thickness", "px", 0, 20, 2),
                         int_param("light_intensity", "Light Intensity", "", 0, 10, 3)}));
  c.push_back(make_spec("mosaic_tiles", "Mosaic Tiles", "Stylize", 4342,
                        {int_param("tile_size", "Tile Size", "px", 2, 100, 20),
                         int_param("grout", "Grout Width", "px", 0, 15, 3),
                         int_param("lighten_grout", "Lighten Grout", "", 0, 10, 5)}));
  c.push_back(make_spec("patchwork", "Patchwork", "Stylize", 4343,
                        {int_param("square_size", "Square Size", "px", 1, 64, 6),
                         int_param("relief", "Relief", "", 0, 50, 10)}));
  c.push_back(make_spec("pin_warp", "Pin Warp", "Distort", 4350,
                        {choice_param("mode", "Mode", {"Rigid", "Similarity", "Affine"}, 0),
                         real_param("alpha", "Falloff (α)", "", 0.5, 2, 1),
                         choice_param("edge", "Undefined Areas", wrap_choices(), 1)}));
  return c;
}

// The ids that build_catalogue marks for the gallery. Each of the 15 has a row above, and a
// misspelled one would mark nothing. Their order here has no effect on the result, since a match
// only sets a flag. Not all Stylize filters belong: diffuse, find_edges and trace_contour are left
// out.
constexpr const char* kGallery[] = {"oil_paint",        "cartoon",     "line_art",  "watercolor", "emboss",
                                    "solarize",         "glowing_edges", "halftone_pattern", "long_shadow",
                                    "bloom",            "vignette",    "texturizer", "stained_glass",
                                    "mosaic_tiles",     "patchwork"};

// One preset of one filter. Both pointers refer to string literals, which live as long as the
// program, so a row owns only its map. The map holds a double for each parameter it names,
// whatever the kind of that parameter, and sorts by key, so the order in which the pairs are
// written does not matter.
struct PresetRow {
  const char* filter;
  const char* name;
  std::map<std::string, double> values;
};

const std::vector<PresetRow>& preset_rows() {
  // Built on the first call and then shared, so the walk in build_catalogue does not make it again
  // for each spec. The language lets simultaneous first calls wait for one build and tries again
  // at the next call if a build throws. The order of a filter's rows here becomes the order of its
  // presets.
  static const std::vector<PresetRow> table = {
      {"gaussian_blur", "Subtle (1 px)", {{"radius", 1}}},
      {"gaussian_blur", "Medium (8 px)", {{"radius", 8}}},
      {"gaussian_blur", "Background (25 px)", {{"radius", 25}}},
      {"unsharp_mask", "Web / Screen", {{"amount", 85}, {"radius", 0.6}, {"threshold", 2}}},
      {"unsharp_mask", "Print (general)", {{"amount", 150}, {"radius", 1}, {"threshold", 4}}},
      {"unsharp_mask", "Portrait (soft)", {{"amount", 60}, {"radius", 2}, {"threshold", 8}}},
      {"unsharp_mask", "Landscape (crisp)", {{"amount", 120}, {"radius", 0.8}, {"threshold", 0}}},
      {"dust_scratches", "Scratches (fine)", {{"radius", 1}, {"threshold", 20}}},
      {"dust_scratches", "Dust (medium)", {{"radius", 3}, {"threshold", 12}}},
      {"dust_scratches", "Heavy", {{"radius", 6}, {"threshold", 8}}},
      {"denoise", "Light", {{"strength", 2}, {"preserve_details", 75}, {"reduce_color_noise", 30}, {"sharpen_details", 15}}},
      {"denoise", "Medium", {{"strength", 5}, {"preserve_details", 60}, {"reduce_color_noise", 45}, {"sharpen_details", 25}}},
      {"denoise", "Heavy", {{"strength", 8}, {"preserve_details", 40}, {"reduce_color_noise", 70}, {"sharpen_details", 10}}},
  };
  return table;
}

// Compares exactly, upper and lower case included, and looks at keys, never at labels. A row
// without parameters gives false for every key.
bool declares(const FilterSpec& spec, const std::string& key) {
  for (const FilterParam& p : spec.params) {
    if (p.key == key) return true;
  }
  return false;
}

}  // namespace

// Starts from rows and adds what depends on the id alone. Each spec is compared with the whole
// preset table, so unsharp_mask collects its four presets in table order and emboss ends with none
// added. The list is made again on each call, so a caller that needs a lasting one has to keep the
// result.
std::vector<FilterSpec> build_catalogue() {
  std::vector<FilterSpec> c = rows();
  for (FilterSpec& spec : c) {
    // Liquify opens its own editor and has no live preview.
    if (spec.id == "liquify") spec.has_dialog = true;
    for (const char* id : kGallery) {
      if (spec.id == id) {
        spec.gallery = true;
        break;
      }
    }
    for (const PresetRow& row : preset_rows()) {
      if (spec.id != row.filter) continue;
      FilterPreset preset;
      preset.name = row.name;
      for (const auto& [key, value] : row.values) {
        // A key that the row does not declare is dropped and the rest of the preset is kept.
        // Renaming a parameter in rows but not in preset_rows would thus shorten its presets with
        // no error. The value itself is taken as it stands, without a look at the limits.
        if (declares(spec, key)) preset.values[key] = value;
      }
      // The preset is added even when none of its keys was declared, and then has a name but no
      // values added from the table. Moving it hands over its map and name instead of copying
      // them, which is fine because preset is not used again in this turn of the loop.
      spec.presets.push_back(std::move(preset));
    }
  }
  return c;
}

}  // namespace photodoc::filters
