#include "Brenlow/models/menus/raster_menu_rows.h"

#include <atomic>

namespace brenlow {

using namespace rows;

namespace {

std::atomic<bool> g_camera_raw_available{false};

struct CatalogueRow {
  const char* id;
  const char* title;
  // What the filter's dialog asks for; none when it runs at once.
  std::optional<const char*> parameters;
};

struct FilterGroup {
  const char* group_id;
  std::vector<CatalogueRow> filters;
};

// The catalogue filters by group, in menu order.
const std::vector<FilterGroup>& filter_groups() {
  static const std::vector<FilterGroup> groups = {
  {"filter-enhance", {
      {"local_contrast", "Local Contrast (CLAHE)…", "tiles 2–16, clip limit 1–10, amount 0–100 %, ○ Luminosity ○ Per Channel"},
      {"descreen", "Descreen…", "○ Auto ○ 85/133/150 lpi ○ Manual, scan dpi, strength, notch radius, protect, peaks, harmonics"},
      {"clarity", "Clarity…", "amount −100…100 %, radius 1–500 px"},
      {"dehaze", "Dehaze…", "amount 0–100 %, radius 1–50 px (the dark-channel patch)"},
      {"texture", "Texture…", "amount −100…100 %, radius 1–100 px"},
  }},
  {"filter-blur", {
      {"blur", "Blur", std::nullopt},
      {"gaussian_blur", "Gaussian Blur…", "radius 0.1–1000 px"},
      {"motion_blur", "Motion Blur…", "angle −360…360°, distance 1–999 px"},
      {"average", "Average", std::nullopt},
      {"box_blur", "Box Blur…", "radius 1–999 px"},
      {"surface_blur", "Surface Blur…", "radius 1–100 px, threshold 2–255 levels"},
      {"radial_blur", "Radial Blur…", "amount 0–100, method ○ Spin ○ Zoom, quality ○ Draft ○ Good ○ Best, centre x / y 0–100 %"},
      {"tilt_shift", "Tilt-Shift…", "blur 0–500 px, centre x / y 0–100 %, angle, focus band 0–100 %, feather 0–100 %, distortion −100–100 %"},
      {"iris_blur", "Iris Blur…", "blur 0–500 px, centre x / y 0–100 %, width / height 1–100 %, angle, roundness 0–100, feather 0–100 %"},
      {"lens_blur", "Lens Blur…", "radius 0–100 px, iris shape ○ circle ○ 3–8 blades, blade curvature 0–100, rotation, depth map ○ none ○ transparency ○ layer mask ○ alpha channel, blur focal distance 0–255, invert, specular brightness / threshold, noise amount 0–100 ○ uniform ○ gaussian, monochromatic"},
  }},
  {"filter-sharpen", {
      {"sharpen", "Sharpen", std::nullopt},
      {"sharpen_more", "Sharpen More", std::nullopt},
      {"sharpen_edges", "Sharpen Edges", std::nullopt},
      {"unsharp_mask", "Unsharp Mask…", "amount 1–500 %, radius 0.1–250 px, threshold 0–255"},
      {"smart_sharpen", "Smart Sharpen…", "amount 1–500 %, radius 0.1–64 px, reduce noise 0–100 %, remove ○ Gaussian Blur ○ Lens Blur ○ Motion Blur + angle, ☐ More Accurate, fade shadows / highlights + tonal widths + fade radius"},
      {"deblur", "Deblur…", "blur ○ Auto (estimate) ○ Gaussian Blur ○ Lens Blur ○ Motion Blur, size 0.1–64 px, angle, noise 0–100 %, amount 1–300 %"},
  }},
  {"filter-noise", {
      {"add_noise", "Add Noise…", "amount 0.1–400 %, ○ Uniform ○ Gaussian, ☐ Monochromatic"},
      {"despeckle", "Despeckle", std::nullopt},
      {"dust_scratches", "Dust & Scratches…", "radius 1–16 px, threshold 0–255"},
      {"median", "Median…", "radius 1–500 px, ○ Square ○ Round"},
      {"denoise", "Denoise…", "strength 0–10, preserve details 0–100 %, reduce color noise 0–100 %, sharpen details 0–100 %, ☐ Remove JPEG Artifact"},
      {"reduce_jpeg_artifacts", "Reduce JPEG Artifacts…", "blockiness 0–100 %, ringing 0–100 %, ○ 8 × 8 ○ 16 × 16"},
  }},
  {"filter-distort", {
      {"displace", "Displace…", "horizontal / vertical scale ±999 %, ○ Stretch To Fit ○ Tile, ○ Wrap Around ○ Repeat Edge Pixels ○ Transparent — then the map file"},
      {"pinch", "Pinch…", "amount −100…100 % (+ pinches, − bulges)"},
      {"polar_coordinates", "Polar Coordinates…", "○ Rectangular to Polar ○ Polar to Rectangular"},
      {"ripple", "Ripple…", "amount −999…999 %, ○ Small ○ Medium ○ Large"},
      {"shear", "Shear…", "top / bottom / bow offset ±999 px, ○ Wrap Around ○ Repeat Edge Pixels ○ Transparent"},
      {"spherize", "Spherize…", "amount −100…100 %, ○ Normal ○ Horizontal Only ○ Vertical Only"},
      {"twirl", "Twirl…", "angle −999…999° (positive = clockwise at the centre)"},
      {"wave", "Wave…", "generators 1–999, wavelength / amplitude min–max px, scale H/V 0–100 %, ○ Sine ○ Triangle ○ Square, undefined areas, randomize (seed)"},
      {"zigzag", "ZigZag…", "amount −100…100 %, ridges 0–20, ○ Pond Ripples ○ Out From Center ○ Around Center"},
      {"glass", "Glass…", "distortion 0–20, smoothness 1–15, ○ Blocks ○ Canvas ○ Frosted ○ Tiny Lens, scaling 50–200 %, ☐ invert"},
      {"ocean_ripple", "Ocean Ripple…", "ripple size 1–15, ripple magnitude 0–20"},
      {"mirror", "Mirror…", "○ Vertical Axis ○ Horizontal Axis ○ Both Axes, ○ Fold First Half ○ Fold Second Half ○ Reflect All, axis position 0–100 %"},
      {"kaleidoscope", "Kaleidoscope…", "segments 1–32, angle ±360°, centre X/Y in %, ○ Rotational ○ Mirrored"},
      {"perspective_warp", "Perspective…", "the four corner handles as X/Y in % of the plane (defaults = the corners, i.e. the identity), ○ Wrap Around ○ Repeat Edge Pixels ○ Transparent"},
      {"liquify", "Liquify…", "the Liquify window: Forward Warp, Reconstruct, Smooth, Twirl CW/CCW, Pucker, Bloat, Push Left, Freeze/Thaw Mask; Size/Density/Pressure/Rate; Show Mesh/Mask/Backdrop; Reconstruct, Restore All; Load/Save Mesh; ☐ Smart Filter"},
      {"pin_warp", "Pin Warp…", "the Pin Warp window: click to add a pin, drag to deform, ⌥-click to hold one in place, ⌫ to delete; ○ Rigid ○ Similarity ○ Affine, falloff α 0.5–2, ○ Wrap Around ○ Repeat Edge Pixels ○ Transparent; Reset, Remove All"},
  }},
  {"filter-pixelate", {
      {"color_halftone", "Color Halftone…", "max radius 4–127 px, screen angle per channel (108 / 162 / 90 / 45°)"},
      {"crystallize", "Crystallize…", "cell size 3–300 px"},
      {"dot_screen", "Dot Screen…", "size 2–100 px, angle, contrast 1–50"},
      {"facet", "Facet", std::nullopt},
      {"hexagonal_pixelate", "Hexagonal Pixelate…", "cell size 3–300 px"},
      {"mosaic", "Mosaic…", "cell size 2–64 px"},
      {"pointillize", "Pointillize…", "cell size 3–300 px, background colour between the dots"},
      {"dither", "Dither…", "method (13: Threshold, Bayer 2/4/8, Blue Noise, Floyd–Steinberg, Atkinson, Jarvis, Stucki, Burkes, Sierra ×3), levels 2–256, ○ Color ○ Monochrome, amount 0–100 %, ☐ Serpentine"},
      {"palettize", "Palettize…", "palette ○ Adaptive ○ Uniform ○ Web ○ Grayscale, colors 2–256, method ○ Median Cut ○ Wu ○ Octree ○ Exact, dither (13), amount 0–100 %, ☐ Serpentine"},
  }},
  {"filter-render", {
      {"clouds", "Clouds…", "scale 4–4096 px, detail 1–8, roughness 0–100 %, contrast 0–100 %, noise ○ Perlin ○ Simplex ○ Value ○ Cells ○ Cell Walls, ☐ Turbulence, color ○ Foreground to Background ○ Black to White ○ Spectrum, seed 0–65535 (0 = fresh)"},
      {"difference_clouds", "Difference Clouds…", "the same field, composited with the layer in Difference (|source − clouds|)"},
      {"plasma", "Plasma / Simplex Noise…", "scale 4–4096 px, detail 1–8, roughness 0–100 %, contrast 0–100 %, noise (5), ☐ Turbulence, color (3, Spectrum by default), seed 0–65535"},
      {"vignette", "Vignette…", "amount ±100 % (+ adds, − removes), midpoint 0–100 %, roundness ±100, feather 0–100 %"},
      {"bloom", "Bloom / Glow…", "threshold 0–255, radius 0.1–250.0 px, intensity 0–300 %, ○ Screen ○ Add"},
      {"lens_flare", "Lens Flare…", "brightness 0–300 % (0 = off), lens ○ 50–300mm Zoom ○ 35mm Prime ○ 105mm Prime ○ Movie Prime, center x/y 0–100 %, ghosts 0–12, halo 0–200 %, streaks 0–16"},
      {"light_leak", "Light Leak…", "amount 0–100 %, preset ○ Warm Edge ○ Sunset ○ Golden Hour ○ Magenta Streak ○ Cool Window, angle ±360°, position 0–100 %, softness 0–100 %, texture 0–100 %, seed 0–65535"},
      {"sunrays", "Sunrays / God Rays…", "center x/y 0–100 %, threshold 0–255, amount 0–300 %, length 0–100 %, decay 0–100 %"},
      {"chromatic_aberration", "Chromatic Aberration…", "amount 0.0–20.0 px at the border, center x/y 0–100 %, falloff ○ Linear ○ Quadratic"},
      {"glitch", "Glitch / VHS / CRT…", "amount 0–100 %, style ○ Digital Glitch ○ VHS ○ CRT ○ Old Film, slices 0–64, displacement 0–200 px, channel shift 0–100 px, scanlines 0–100 %, noise 0–100 %, curvature 0–100 %, seed 0–65535"},
      {"lighting_effects", "Lighting Effects…", "preset (Custom + the reference editor's 17), texture channel ○ None ○ Red ○ Green ○ Blue ○ Transparency ○ Layer Mask, height 0–100, ☑ White Is High, light ○ Spot ○ Point ○ Infinite with intensity ±100 %, colour, X/Y/height and target X/Y in % of the layer, cone 5–85°, hotspot 0–100 %, gloss ±100, material ±100, exposure ±100, ambience ±100 + its colour"},
  }},
  {"filter-stylize", {
      {"diffuse", "Diffuse…", "○ Normal ○ Darken Only ○ Lighten Only ○ Anisotropic"},
      {"find_edges", "Find Edges", std::nullopt},
      {"trace_contour", "Trace Contour…", "level 0–255, ○ Lower ○ Upper"},
      {"oil_paint", "Oil Paint…", "stylization 0.1–10, cleanliness 0–10, scale 0.1–10, bristle detail 0–10, lighting angle, shine 0–10 (0 = lighting off)"},
      {"cartoon", "Cartoon…", "smoothing 0–10, levels 2–64, softness 0–100 %, edge strength 0–100 %, edge width 0.3–10 px"},
      {"line_art", "Line Art…", "○ Line Art ○ Soft ○ Pencil Sketch ○ Woodcut, radius 0.3–10 px, scale ratio 1–5, sharpness 0–200, threshold ±128 levels, softness 1–200, tone 0–100 %"},
      {"watercolor", "Watercolor…", "smoothing 0–10, wobble 0–20 px, wobble scale 4–200 px, edge darkening 0–100 %, granulation 0–100 %, paper scale 2–100 px"},
      {"emboss", "Emboss…", "angle −360…360°, height 1–100 px, amount 1–500 %"},
      {"solarize", "Solarize", std::nullopt},
      {"glowing_edges", "Glowing Edges…", "edge width 1–14 px, edge brightness 0–20, smoothness 1–15"},
      {"halftone_pattern", "Halftone Pattern…", "size 1–12 px, contrast 0–50, ○ Circle ○ Dot ○ Line"},
      {"long_shadow", "Long Shadow…", "angle −360…360°, length 0–500 px, ○ Black ○ White ○ Background, opacity 0–100 %"},
      {"texturizer", "Texturizer…", "○ Brick ○ Burlap ○ Canvas ○ Sandstone, scaling 50–200 %, relief 0–50, light (8 compass points), ☐ Invert"},
      {"stained_glass", "Stained Glass…", "cell size 2–50 px, border thickness 0–20 px, light intensity 0–10"},
      {"mosaic_tiles", "Mosaic Tiles…", "tile size 2–100 px, grout width 0–15 px, lighten grout 0–10"},
      {"patchwork", "Patchwork…", "square size 1–64 px, relief 0–50"},
  }},
  {"filter-optics", {
      {"optics-straighten", "Straighten", std::nullopt},
      {"optics-auto-align", "Auto-Align Layers…", "maximum shift 1–50 % of the canvas"},
      {"optics-focus-stack", "Focus Stacking…", "☑ Align frames first, detail radius 1–32 px, selectivity 25–400 %"},
      {"lens_correction", "Lens Correction…", "remove distortion ±100 (Brown–Conrady k₁, plus k₂ / k₃ and the decentring p₁ / p₂), fix red/cyan · green/magenta · blue/yellow fringe ±100, vignette amount ±100 % + midpoint, vertical / horizontal perspective ±100, angle, scale 50–200 %, edge ○ Transparent ○ Edge Extension ○ Background Color, ○ Bilinear ○ Bicubic"},
      {"defringe", "Defringe…", "purple amount 0–100 % + hue 220–340°, green amount 0–100 % + hue 60–180°, hue range 5–90°, radius 1–64 px"},
      {"perspective", "Perspective Correction…", "vertical / horizontal keystone ±100, rotate ±180°, scale 25–400 %, aspect 50–200 %, edge ○ Transparent ○ Edge Extension ○ Background Color, ○ Bilinear ○ Bicubic"},
  }},
  {"filter-retouch", {
      {"remove_object", "Remove Object…", "method ○ Auto ○ Smooth (Fast Marching) ○ Smooth (Navier–Stokes) ○ Texture (Exemplar), radius 1–64 px, patch 3–99 px, sample area 8–500 px"},
      {"frequency-separation", "Frequency Separation…", "radius 1.0–30.0 px, ○ Gaussian ○ Median"},
      {"skin_smoothing", "Skin Smoothing…", "amount 0–100 %, radius 1–100 px, detail 0–100 % — smooths INSIDE the selection only"},
      {"seamless-clone", "Seamless Clone…", "○ Normal ○ Mixed ○ Monochrome transfer"},
      {"red_eye", "Red Eye…", "pupil size 0–100 %, darken amount 0–100 %"},
  }},

  };
  return groups;
}

// Rows of the Optics and Retouch groups that are commands of their own
// rather than catalogue filters.
void apply_own_command(WexoMenuEntry& row) {
  const WexoMenuGate optics = gate::all({g(K::divuzDocument), gate::modeNotIn({M::Bitmap, M::Indexed})});
  if (row.id == "optics-straighten") {
    row.selector = "x_optics_straighten";
    row.gate = optics;
    row.task = "F9.2";
    row.commandNumber = 4230;
    row.tip = "Find the dominant horizon or vertical and level the picture";
  } else if (row.id == "optics-auto-align") {
    row.selector = "x_optics_auto_align";
    row.gate = optics;
    row.task = "F9.2";
    row.commandNumber = 4231;
  } else if (row.id == "optics-focus-stack") {
    row.selector = "x_optics_focus_stack";
    row.gate = optics;
    row.task = "F9.2";
    row.commandNumber = 4232;
  } else if (row.id == "frequency-separation") {
    row.selector = "x_frequency_separation";
    row.gate = g(K::adjustable);
    row.task = "F8.1";
  } else if (row.id == "seamless-clone") {
    row.selector = "x_seamless_clone";
    row.gate = g(K::adjustable);
    row.task = "F8.1";
  }
}

std::vector<WexoMenuEntry> group_rows(const FilterGroup& group) {
  std::vector<WexoMenuEntry> v;
  for (const CatalogueRow& filter : group.filters) {
    WexoMenuEntry row{.id = filter.id, .title = filter.title, .selector = "x_filter_run:",
                      .gate = WexoMenuGate::filter_gate(), .task = "M3.4"};
    // Remove Object fills the selection from what lies around it: without a
    // selection, or with all of the image selected, there is nothing to do.
    if (filter.id == std::string_view("remove_object")) {
      row.gate = gate::all({WexoMenuGate::filter_gate(), gate::simple(WexoMenuGate::Kind::selectionNotWhole)});
    }
    // Defringe and Red Eye weigh the red, green and blue planes of a pixel
    // together.
    if (filter.id == std::string_view("defringe") || filter.id == std::string_view("red_eye")) {
      row.gate = gate::all({WexoMenuGate::filter_gate(), gate::modeIn({M::RGB})});
    }
    if (filter.parameters) row.dialog = *filter.parameters;
    apply_own_command(row);
    v.push_back(std::move(row));
  }
  return v;
}

std::vector<WexoMenuEntry> ai_rows() {
  struct Ai {
    const char* id;
    const char* title;
    const char* selector;
    K gate;
    const char* task;
    const char* dialog;
    const char* tip;
    bool in_menu;
  };
  static const Ai ai[] = {
      {"ai_isolate_background", "Isolate Background…", "x_ai_filter:", K::divuzDocument, "F11.3",
       "source: automatic / selection / text; refine radius 1-20, invert; output: subject + background layers / "
       "subject layer / layer mask / selection (+ combine); candidate thumbnails; GPU state, progress + Cancel",
       nullptr, true},
      {"ai_remove_object", "Remove Object…", "x_ai_filter:", K::selection, "F11.4",
       "expand selection 0-50 px, feather 0-20 px, Refine (second pass); GPU state, progress + Cancel",
       "Select the object to remove first — what is selected is painted out", true},
      {"ai_depth_map", "Depth Map", "x_ai_depth_map", K::divuzDocument, "F11.5",
       "none by default (a new layer is created at once); hold ⌥ for source (embedded / AI on device / AI Nuvra), "
       "invert, percentile clamp, refine edges, output (new layer / new alpha channel / layer mask / selection)",
       "Creates a depth map layer at once — hold ⌥ for the options", true},
      {"ai_select_subject", "Select Subject…", "x_ai_filter:", K::divuzDocument, "F11.2",
       "prompt, candidates 1-3, as layer mask, GPU state", nullptr, true},
      {"ai_remove_background", "Remove Background", "x_ai_filter:", K::divuzDocument, "F11.2",
       "GPU state, progress + Cancel", nullptr, true},
      {"ai_decompose", "Decompose to Layers…", "x_ai_filter:", K::divuzDocument, "F11.2",
       "max layers 1-16, smallest object %, GPU state", nullptr, true},
      {"ai_upscale", "Upscale…", "x_ai_filter:", K::divuzDocument, "F11.2", "2x / 4x, new document or enlarge this one",
       nullptr, true},
      {"ai_generative_fill", "Generative Fill…", "x_ai_filter:", K::selection, "F11.2",
       "prompt + negative, engine popup with its price, variants 1-12", nullptr, true},
      {"ai_edit_with_prompt", "Edit with Prompt…", "x_ai_filter:", K::divuzDocument, "F11.2",
       "prompt + negative, engine popup with its price, variants 1-12", nullptr, true},
      {"ai_outpaint", "Outpaint…", "x_ai_filter:", K::divuzDocument, "F11.2",
       "left / top / right / bottom px, prompt, engine, variants", nullptr, true},
  };
  std::vector<WexoMenuEntry> v;
  for (const Ai& row : ai) {
    WexoMenuEntry entry{.id = row.id, .title = row.title, .selector = row.selector, .gate = g(row.gate),
                        .task = row.task, .dialog = row.dialog};
    if (row.tip) entry.tip = row.tip;
    entry.inMenu = row.in_menu;
    v.push_back(std::move(entry));
  }
  return v;
}

}  // namespace

void set_camera_raw_available(bool available) { g_camera_raw_available = available; }

const std::vector<WexoMenuEntry>& raster_filter_rows() {
  static const std::vector<WexoMenuEntry> list = [] {
    std::vector<WexoMenuEntry> v;
    v.push_back({.id = "last-filter", .title = "Last Filter", .key = "f", .selector = "x_last_filter",
                 .gate = gate::any({g(K::lastFilter), g(K::vectorDocument)}), .task = "M3.4"});
    v.push_back(WexoMenuEntry::divider("filter-after-last"));
    v.push_back({.id = "filter-gallery", .title = "Filter Gallery…", .selector = "x_filter_gallery:",
                 .gate = WexoMenuGate::filter_gate(), .task = "F10.2",
                 .dialog = "preview · catalogue with thumbnails · effect stack (add / reorder / eye / delete) · "
                           "parameters of the selected effect · OK / As Smart Filters / Cancel (⌥ Reset)"});
    v.push_back(WexoMenuEntry::divider("filter-after-gallery"));
    if (g_camera_raw_available) {
      v.push_back({.id = "camera-raw-filter", .title = "Camera Raw…", .selector = "x_camera_raw_filter",
                   .gate = g(K::divuzDocument), .task = "Camera Raw",
                   .dialog = "the Camera Raw develop window (sliders, tone curve, colour grading, HSL curves, crop / "
                             "straighten)"});
      v.push_back(WexoMenuEntry::divider("filter-after-camera-raw"));
    }
    v.push_back({.id = "filter-ai", .title = "AI (Nuvra)", .gate = g(K::divuzDocument), .children = ai_rows()});
    v.push_back(WexoMenuEntry::divider("filter-after-ai"));
    static constexpr std::pair<const char*, const char*> titles[] = {
        {"filter-enhance", "Enhance"},   {"filter-blur", "Blur"},         {"filter-sharpen", "Sharpen"},
        {"filter-noise", "Noise"},       {"filter-distort", "Distort"},   {"filter-pixelate", "Pixelate"},
        {"filter-render", "Render"},     {"filter-stylize", "Stylize"},   {"filter-optics", "Optics"},
        {"filter-retouch", "Retouch"},
    };
    for (const FilterGroup& group : filter_groups()) {
      const char* title = "";
      for (const auto& [id, t] : titles) {
        if (std::string_view(id) == group.group_id) title = t;
      }
      v.push_back({.id = group.group_id, .title = title, .gate = g(K::divuzDocument), .children = group_rows(group)});
    }
    v.push_back(WexoMenuEntry::divider("filter-after-raster"));
    return v;
  }();
  return list;
}

}  // namespace brenlow
