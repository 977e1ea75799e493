/*
 * Builds the rows of the Filter menu by joining a hand-written list of filters and groups with the
 * records of the filter catalogue. Each filter's record supplies its label and the numeric ranges
 * that are written into the dialog prose, so titles and ranges follow the catalogue. Rows that are
 * commands of their own pass through the same path and then have their selector and gate replaced.
 * The finished list is static: whether it holds the Camera Raw row is settled on the first call
 * and does not change later.
 */
#include "Brenlow/models/menus/raster_menu_rows.h"

#include <atomic>
#include <string>

#include "platform/numbers.h"
#include "raster-engine/filters/filter_catalog.h"

namespace brenlow {

using namespace rows;

namespace {

// False until set_camera_raw_available says otherwise, so without that call the menu has neither
// the Camera Raw row nor the divider after it. Being atomic, it may be set on one thread and read
// on another.
std::atomic<bool> g_camera_raw_available{false};

// A catalogue filter's row takes its title from the catalogue record: the
// label, with "…" when a dialog asks for parameters first.
struct CatalogueRow {
  // Serves both as the row's id and, with hyphens turned into underscores, as the key of its
  // catalogue record.
  const char* id;
  // What the filter's dialog asks for, its ranges named by parameter key
  // (see filter_range_prose); none when it runs at once.
  std::optional<const char*> parameters;
  // The title where no record gives it: the commands of their own, and
  // Local Contrast, whose title also names its method.
  const char* title = nullptr;
};

// A submenu and its filters. The group_id must also stand in the titles table of
// raster_filter_rows, since that is where the submenu's title is found.
struct FilterGroup {
  const char* group_id;
  std::vector<CatalogueRow> filters;
};

// The catalogue filters by group, in menu order.
const std::vector<FilterGroup>& filter_groups() {
  // Order here is the order in the menu, for the groups and for the filters inside them. A name in
  // braces must be a parameter key of that filter's record, optionally followed by a decimals
  // suffix and a range mark. One key can speak for several parameters: "centre x / y {center_x} %"
  // prints the range of center_x for both axes. Prose without braces, such as that of Auto-Align
  // Layers, is shown exactly as typed.
  static const std::vector<FilterGroup> groups = {
  {"filter-enhance", {
      {"local_contrast", "tiles {tiles}, clip limit {clip_limit}, amount {amount} %, ○ Luminosity ○ Per Channel", "Local Contrast (CLAHE)…"},
      {"descreen", "○ Auto ○ 85/133/150 lpi ○ Manual, scan dpi, strength, notch radius, protect, peaks, harmonics"},
      {"clarity", "amount {amount…} %, radius {radius} px"},
      {"dehaze", "amount {amount} %, radius {radius} px (the dark-channel patch)"},
      {"texture", "amount {amount…} %, radius {radius} px"},
  }},
  {"filter-blur", {
      {"blur", std::nullopt},
      {"gaussian_blur", "radius {radius} px"},
      {"motion_blur", "angle {angle…}°, distance {distance} px"},
      {"average", std::nullopt},
      {"box_blur", "radius {radius} px"},
      {"surface_blur", "radius {radius} px, threshold {threshold} levels"},
      {"radial_blur", "amount {amount}, method ○ Spin ○ Zoom, quality ○ Draft ○ Good ○ Best, centre x / y {center_x} %"},
      {"tilt_shift", "blur {blur} px, centre x / y {center_x} %, angle, focus band {band} %, feather {feather} %, distortion {distortion} %"},
      {"iris_blur", "blur {blur} px, centre x / y {center_x} %, width / height {radius_y} %, angle, roundness {roundness}, feather {feather} %"},
      {"lens_blur", "radius {radius} px, iris shape ○ circle ○ 3–8 blades, blade curvature {curvature}, rotation, depth map ○ none ○ transparency ○ layer mask ○ alpha channel, blur focal distance {focal_distance}, invert, specular brightness / threshold, noise amount {noise_amount} ○ uniform ○ gaussian, monochromatic"},
  }},
  {"filter-sharpen", {
      {"sharpen", std::nullopt},
      {"sharpen_more", std::nullopt},
      {"sharpen_edges", std::nullopt},
      {"unsharp_mask", "amount {amount} %, radius {radius} px, threshold {threshold}"},
      {"smart_sharpen", "amount {amount} %, radius {radius} px, reduce noise {reduce_noise} %, remove ○ Gaussian Blur ○ Lens Blur ○ Motion Blur + angle, ☐ More Accurate, fade shadows / highlights + tonal widths + fade radius"},
      {"deblur", "blur ○ Auto (estimate) ○ Gaussian Blur ○ Lens Blur ○ Motion Blur, size {size} px, angle, noise {noise} %, amount {amount} %"},
  }},
  {"filter-noise", {
      {"add_noise", "amount {amount} %, ○ Uniform ○ Gaussian, ☐ Monochromatic"},
      {"despeckle", std::nullopt},
      {"dust_scratches", "radius {radius} px, threshold {threshold}"},
      {"median", "radius {radius} px, ○ Square ○ Round"},
      {"denoise", "strength {strength}, preserve details {preserve_details} %, reduce color noise {reduce_color_noise} %, sharpen details {sharpen_details} %, ☐ Remove JPEG Artifact"},
      {"reduce_jpeg_artifacts", "blockiness {blockiness} %, ringing {ringing} %, ○ 8 × 8 ○ 16 × 16"},
  }},
  {"filter-distort", {
      {"displace", "horizontal / vertical scale {vertical_scale±} %, ○ Stretch To Fit ○ Tile, ○ Wrap Around ○ Repeat Edge Pixels ○ Transparent — then the map file"},
      {"pinch", "amount {amount…} % (+ pinches, − bulges)"},
      {"polar_coordinates", "○ Rectangular to Polar ○ Polar to Rectangular"},
      {"ripple", "amount {amount…} %, ○ Small ○ Medium ○ Large"},
      {"shear", "top / bottom / bow offset {top±} px, ○ Wrap Around ○ Repeat Edge Pixels ○ Transparent"},
      {"spherize", "amount {amount…} %, ○ Normal ○ Horizontal Only ○ Vertical Only"},
      {"twirl", "angle {angle…}° (positive = clockwise at the centre)"},
      {"wave", "generators {generators}, wavelength / amplitude min–max px, scale H/V {horizontal_scale} %, ○ Sine ○ Triangle ○ Square, undefined areas, randomize (seed)"},
      {"zigzag", "amount {amount…} %, ridges {ridges}, ○ Pond Ripples ○ Out From Center ○ Around Center"},
      {"glass", "distortion {distortion}, smoothness {smoothness}, ○ Blocks ○ Canvas ○ Frosted ○ Tiny Lens, scaling {scaling} %, ☐ invert"},
      {"ocean_ripple", "ripple size {size}, ripple magnitude {magnitude}"},
      {"mirror", "○ Vertical Axis ○ Horizontal Axis ○ Both Axes, ○ Fold First Half ○ Fold Second Half ○ Reflect All, axis position {position_x} %"},
      {"kaleidoscope", "segments {segments}, angle {angle±}°, centre X/Y in %, ○ Rotational ○ Mirrored"},
      {"perspective_warp", "the four corner handles as X/Y in % of the plane (defaults = the corners, i.e. the identity), ○ Wrap Around ○ Repeat Edge Pixels ○ Transparent"},
      {"liquify", "the Liquify window: Forward Warp, Reconstruct, Smooth, Twirl CW/CCW, Pucker, Bloat, Push Left, Freeze/Thaw Mask; Size/Density/Pressure/Rate; Show Mesh/Mask/Backdrop; Reconstruct, Restore All; Load/Save Mesh; ☐ Smart Filter"},
      {"pin_warp", "the Pin Warp window: click to add a pin, drag to deform, ⌥-click to hold one in place, ⌫ to delete; ○ Rigid ○ Similarity ○ Affine, falloff α {alpha}, ○ Wrap Around ○ Repeat Edge Pixels ○ Transparent; Reset, Remove All"},
  }},
  {"filter-pixelate", {
      {"color_halftone", "max radius {max_radius} px, screen angle per channel (108 / 162 / 90 / 45°)"},
      {"crystallize", "cell size {cell_size} px"},
      {"dot_screen", "size {size} px, angle, contrast {contrast}"},
      {"facet", std::nullopt},
      {"hexagonal_pixelate", "cell size {cell_size} px"},
      {"mosaic", "cell size {cell_size} px"},
      {"pointillize", "cell size {cell_size} px, background colour between the dots"},
      {"dither", "method (13: Threshold, Bayer 2/4/8, Blue Noise, Floyd–Steinberg, Atkinson, Jarvis, Stucki, Burkes, Sierra ×3), levels {levels}, ○ Color ○ Monochrome, amount {amount} %, ☐ Serpentine"},
      {"palettize", "palette ○ Adaptive ○ Uniform ○ Web ○ Grayscale, colors {colors}, method ○ Median Cut ○ Wu ○ Octree ○ Exact, dither (13), amount {amount} %, ☐ Serpentine"},
  }},
  {"filter-render", {
      {"clouds", "scale {scale} px, detail {octaves}, roughness {roughness} %, contrast {contrast} %, noise ○ Perlin ○ Simplex ○ Value ○ Cells ○ Cell Walls, ☐ Turbulence, color ○ Foreground to Background ○ Black to White ○ Spectrum, seed {seed} (0 = fresh)"},
      {"difference_clouds", "the same field, composited with the layer in Difference (|source − clouds|)"},
      {"plasma", "scale {scale} px, detail {octaves}, roughness {roughness} %, contrast {contrast} %, noise (5), ☐ Turbulence, color (3, Spectrum by default), seed {seed}"},
      {"vignette", "amount {amount±} % (+ adds, − removes), midpoint {midpoint} %, roundness {roundness±}, feather {feather} %"},
      {"bloom", "threshold {threshold}, radius {radius.1} px, intensity {intensity} %, ○ Screen ○ Add"},
      {"lens_flare", "brightness {brightness} % (0 = off), lens ○ 50–300mm Zoom ○ 35mm Prime ○ 105mm Prime ○ Movie Prime, center x/y {center_x} %, ghosts {ghosts}, halo {halo} %, streaks {streaks}"},
      {"light_leak", "amount {amount} %, preset ○ Warm Edge ○ Sunset ○ Golden Hour ○ Magenta Streak ○ Cool Window, angle {angle±}°, position {position} %, softness {softness} %, texture {texture} %, seed {seed}"},
      {"sunrays", "center x/y {center_x} %, threshold {threshold}, amount {amount} %, length {length} %, decay {decay} %"},
      {"chromatic_aberration", "amount {amount.1} px at the border, center x/y {center_x} %, falloff ○ Linear ○ Quadratic"},
      {"glitch", "amount {amount} %, style ○ Digital Glitch ○ VHS ○ CRT ○ Old Film, slices {slices}, displacement {displacement} px, channel shift {channel_shift} px, scanlines {scanlines} %, noise {noise} %, curvature {curvature} %, seed {seed}"},
      {"lighting_effects", "preset (Custom + the reference editor's 17), texture channel ○ None ○ Red ○ Green ○ Blue ○ Transparency ○ Layer Mask, height {height}, ☑ White Is High, light ○ Spot ○ Point ○ Infinite with intensity {light_intensity±} %, colour, X/Y/height and target X/Y in % of the layer, cone {cone}°, hotspot {hotspot} %, gloss {gloss±}, material {material±}, exposure {exposure±}, ambience {ambience±} + its colour"},
  }},
  {"filter-stylize", {
      {"diffuse", "○ Normal ○ Darken Only ○ Lighten Only ○ Anisotropic"},
      {"find_edges", std::nullopt},
      {"trace_contour", "level {level}, ○ Lower ○ Upper"},
      {"oil_paint", "stylization {stylization}, cleanliness {cleanliness}, scale {scale}, bristle detail {bristle_detail}, lighting angle, shine {shine} (0 = lighting off)"},
      {"cartoon", "smoothing {smoothing}, levels {levels}, softness {softness} %, edge strength {edge_strength} %, edge width {edge_width} px"},
      {"line_art", "○ Line Art ○ Soft ○ Pencil Sketch ○ Woodcut, radius {sigma} px, scale ratio {k}, sharpness {sharpness}, threshold {threshold±} levels, softness {phi}, tone {tone} %"},
      {"watercolor", "smoothing {smoothing}, wobble {wobble} px, wobble scale {wobble_scale} px, edge darkening {edge_darkening} %, granulation {granulation} %, paper scale {paper_scale} px"},
      {"emboss", "angle {angle…}°, height {height} px, amount {amount} %"},
      {"solarize", std::nullopt},
      {"glowing_edges", "edge width {edge_width} px, edge brightness {brightness}, smoothness {smoothness}"},
      {"halftone_pattern", "size {size} px, contrast {contrast}, ○ Circle ○ Dot ○ Line"},
      {"long_shadow", "angle {angle…}°, length {length} px, ○ Black ○ White ○ Background, opacity {opacity} %"},
      {"texturizer", "○ Brick ○ Burlap ○ Canvas ○ Sandstone, scaling {scaling} %, relief {relief}, light (8 compass points), ☐ Invert"},
      {"stained_glass", "cell size {cell_size} px, border thickness {border} px, light intensity {light_intensity}"},
      {"mosaic_tiles", "tile size {tile_size} px, grout width {grout} px, lighten grout {lighten_grout}"},
      {"patchwork", "square size {square_size} px, relief {relief}"},
  }},
  {"filter-optics", {
      {"optics-straighten", std::nullopt, "Straighten"},
      {"optics-auto-align", "maximum shift 1–50 % of the canvas", "Auto-Align Layers…"},
      {"optics-focus-stack", "☑ Align frames first, detail radius 1–32 px, selectivity 25–400 %", "Focus Stacking…"},
      {"lens_correction", "remove distortion {distortion±} (Brown–Conrady k₁, plus k₂ / k₃ and the decentring p₁ / p₂), fix red/cyan · green/magenta · blue/yellow fringe {ca_blue±}, vignette amount {vignette_amount±} % + midpoint, vertical / horizontal perspective {perspective_h±}, angle, scale {scale} %, edge ○ Transparent ○ Edge Extension ○ Background Color, ○ Bilinear ○ Bicubic"},
      {"defringe", "purple amount {purple_amount} % + hue {purple_hue}°, green amount {green_amount} % + hue {green_hue}°, hue range {hue_width}°, radius {radius} px"},
      {"perspective", "vertical / horizontal keystone {horizontal±}, rotate {angle±}°, scale {scale} %, aspect {aspect} %, edge ○ Transparent ○ Edge Extension ○ Background Color, ○ Bilinear ○ Bicubic"},
  }},
  {"filter-retouch", {
      {"remove_object", "method ○ Auto ○ Smooth (Fast Marching) ○ Smooth (Navier–Stokes) ○ Texture (Exemplar), radius {radius} px, patch {patch} px, sample area {sample} px"},
      {"frequency-separation", "radius {radius.1} px, ○ Gaussian ○ Median"},
      {"skin_smoothing", "amount {amount} %, radius {radius} px, detail {detail} % — smooths INSIDE the selection only"},
      {"seamless-clone", "○ Normal ○ Mixed ○ Monochrome transfer"},
      {"red_eye", "pupil size {pupil_size} %, darken amount {darken} %"},
  }},

  };
  return groups;
}

// Rows of the Optics and Retouch groups that are commands of their own
// rather than catalogue filters.
void apply_own_command(WexoMenuEntry& row) {
  // Shared by the three Optics commands. Bitmap and Indexed documents are shut out even when
  // K::divuzDocument holds.
  const WexoMenuGate optics = gate::all({g(K::divuzDocument), gate::modeNotIn({M::Bitmap, M::Indexed})});
  // A row whose id matches none of these branches leaves unchanged, which is why group_rows can
  // call this for every filter. A new command needs a branch here, or it keeps the general
  // "x_filter_run:" selector.
  if (row.id == "optics-straighten") {
    row.selector = "x_optics_straighten";
    row.gate = optics;
    row.commandNumber = 4230;
    row.tip = "Find the dominant horizon or vertical and level the picture";
  } else if (row.id == "optics-auto-align") {
    row.selector = "x_optics_auto_align";
    row.gate = optics;
    row.commandNumber = 4231;
  } else if (row.id == "optics-focus-stack") {
    row.selector = "x_optics_focus_stack";
    row.gate = optics;
    row.commandNumber = 4232;
  } else if (row.id == "frequency-separation") {
    // The two retouch commands replace only the selector and the gate; unlike the Optics rows they
    // get no command number.
    row.selector = "x_frequency_separation";
    row.gate = g(K::adjustable);
  } else if (row.id == "seamless-clone") {
    row.selector = "x_seamless_clone";
    row.gate = g(K::adjustable);
  }
}

// The catalogue record a row takes its title and its prose's ranges from: the
// filter's own, or the retouch command's dialog record for the rows that are
// commands.
const photodoc::filters::FilterSpec* catalogue_record(std::string_view id) {
  // Row ids of commands use hyphens while the lookup is made with underscores, so "seamless-clone"
  // is looked up as "seamless_clone". Ids that already use underscores, such as "red_eye", pass
  // through unchanged.
  std::string key(id);
  for (char& c : key) {
    if (c == '-') c = '_';
  }
  // The filter catalogue is asked first and the retouch commands only if it has no such key. The
  // result can be null, so callers must check it before reading a label or parameters.
  if (const auto* spec = photodoc::filters::find_filter(key)) return spec;
  return photodoc::filters::retouch_command_spec(key);
}

// Shortest form when decimals is negative, else that many decimals.
std::string range_number(double v, int decimals) {
  // The sign is split off before formatting, so the formatter does not write its own ASCII hyphen.
  // For -100 and decimals of -1 the magnitude 100 is formatted and the minus sign put in front,
  // giving "−100".
  const double magnitude = v < 0 ? -v : v;
  std::string text = decimals < 0 ? platform::format_shortest(magnitude) : platform::format_fixed(magnitude, decimals);
  // Prose writes a true minus sign.
  return v < 0 ? "\u2212" + text : text;
}

// Turns one group into finished rows. The order of steps matters: a general filter row is made
// first, then its gate is narrowed for a few filters, then its prose is filled in, and last the
// commands overwrite what does not suit them.
std::vector<WexoMenuEntry> group_rows(const FilterGroup& group) {
  std::vector<WexoMenuEntry> v;
  // An empty record for rows that have none. With no parameters in it, filter_range_prose leaves
  // every braced key as written instead of failing on a null pointer.
  static const photodoc::filters::FilterSpec none;
  for (const CatalogueRow& filter : group.filters) {
    const photodoc::filters::FilterSpec* spec = catalogue_record(filter.id);
    std::string title;
    if (filter.title) {
      // A title given in the list wins over the record's label and is used as it stands, so it has
      // to bring its own "…", as "Focus Stacking…" does.
      title = filter.title;
    } else if (spec) {
      // A filter with parameters gets the ellipsis and one without does not: "gaussian_blur" shows
      // its label followed by "…", "blur" shows the bare label. With neither a title nor a record
      // the title stays empty.
      title = spec->label + (filter.parameters ? "\u2026" : "");
    }
    // Ids are C strings, so the tests below wrap the literal in a string_view; comparing two char
    // pointers directly would compare addresses, not text.
    WexoMenuEntry row{.id = filter.id, .title = std::move(title), .selector = "x_filter_run:",
                      .gate = WexoMenuGate::filter_gate()};
    // Remove Object fills the selection from what lies around it: without a
    // selection, or with all of the image selected, there is nothing to do.
    if (filter.id == std::string_view("remove_object")) {
      // The assignment replaces the gate set above, so the general filter gate has to be listed
      // again; with the second condition alone the row would lose the restrictions common to all
      // filters.
      row.gate = gate::all({WexoMenuGate::filter_gate(), gate::simple(WexoMenuGate::Kind::selectionNotWhole)});
    }
    // Defringe and Red Eye weigh the red, green and blue planes of a pixel
    // together.
    if (filter.id == std::string_view("defringe") || filter.id == std::string_view("red_eye")) {
      // RGB is the only mode let through, so both filters are disabled in a Grayscale or CMYK
      // document, for example.
      row.gate = gate::all({WexoMenuGate::filter_gate(), gate::modeIn({M::RGB})});
    }
    // A filter that runs at once has no parameters and so keeps its dialog unset.
    if (filter.parameters) row.dialog = filter_range_prose(spec ? *spec : none, *filter.parameters);
    // Has to follow the general setup, which would otherwise overwrite the command's selector and
    // gate, and has to precede the push below, which moves the row away. The dialog text set just
    // above is kept.
    apply_own_command(row);
    v.push_back(std::move(row));
  }
  return v;
}

std::vector<WexoMenuEntry> ai_rows() {
  // One line of the AI submenu. The tip may be null, but the dialog text is handed on without a
  // check and so must always be given.
  struct Ai {
    const char* id;
    const char* title;
    const char* selector;
    K gate;
    const char* dialog;
    const char* tip;
    bool in_menu;
  };
  // Depth Map names a selector of its own, while the others share "x_ai_filter:" and are told
  // apart by id. Remove Object and Generative Fill are gated on a selection, the rest on
  // K::divuzDocument.
  static const Ai ai[] = {
      {"ai_isolate_background", "Isolate Background…", "x_ai_filter:", K::divuzDocument,
       "source: automatic / selection / text; refine radius 1-20, invert; output: subject + background layers / "
       "subject layer / layer mask / selection (+ combine); candidate thumbnails; GPU state, progress + Cancel",
       nullptr, true},
      {"ai_remove_object", "Remove Object…", "x_ai_filter:", K::selection,
       "expand selection 0-50 px, feather 0-20 px, Refine (second pass); GPU state, progress + Cancel",
       "Select the object to remove first — what is selected is painted out", true},
      {"ai_depth_map", "Depth Map", "x_ai_depth_map", K::divuzDocument,
       "none by default (a new layer is created at once); hold ⌥ for source (embedded / AI on device / AI Nuvra), "
       "invert, percentile clamp, refine edges, output (new layer / new alpha channel / layer mask / selection)",
       "Creates a depth map layer at once — hold ⌥ for the options", true},
      {"ai_select_subject", "Select Subject…", "x_ai_filter:", K::divuzDocument,
       "prompt, candidates 1-3, as layer mask, GPU state", nullptr, true},
      {"ai_remove_background", "Remove Background", "x_ai_filter:", K::divuzDocument,
       "GPU state, progress + Cancel", nullptr, true},
      {"ai_decompose", "Decompose to Layers…", "x_ai_filter:", K::divuzDocument,
       "max layers 1-16, smallest object %, GPU state", nullptr, true},
      {"ai_upscale", "Upscale…", "x_ai_filter:", K::divuzDocument, "2x / 4x, new document or enlarge this one",
       nullptr, true},
      {"ai_generative_fill", "Generative Fill…", "x_ai_filter:", K::selection,
       "prompt + negative, engine popup with its price, variants 1-12", nullptr, true},
      {"ai_edit_with_prompt", "Edit with Prompt…", "x_ai_filter:", K::divuzDocument,
       "prompt + negative, engine popup with its price, variants 1-12", nullptr, true},
      {"ai_outpaint", "Outpaint…", "x_ai_filter:", K::divuzDocument,
       "left / top / right / bottom px, prompt, engine, variants", nullptr, true},
  };
  std::vector<WexoMenuEntry> v;
  for (const Ai& row : ai) {
    WexoMenuEntry entry{.id = row.id, .title = row.title, .selector = row.selector, .gate = g(row.gate),
                        .dialog = row.dialog};
    // Making a string from a null pointer is undefined behaviour, so the tip is assigned only when
    // there is one.
    if (row.tip) entry.tip = row.tip;
    // The flag is only passed on: a row with in_menu false would still be added to the list, with
    // inMenu cleared.
    entry.inMenu = row.in_menu;
    v.push_back(std::move(entry));
  }
  return v;
}

}  // namespace

// Copies the text from left to right and replaces each braced key on the way. With an angle
// running from -360 to 360, "angle {angle…}°" becomes "angle −360…360°"; with a radius from 1 to
// 250, "radius {radius} px" becomes "radius 1–250 px". The spec is only read, and the result is a
// new string.
std::string filter_range_prose(const photodoc::filters::FilterSpec& spec, std::string_view text) {
  // Both marks take more than one byte in UTF-8, so they are compared and removed as strings and
  // never as single characters.
  static constexpr std::string_view ellipsis = "\u2026";
  static constexpr std::string_view plus_minus = "\u00b1";
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t open = text.find('{', at);
    // When no brace opens, npos is carried over into close, so the one test below covers both a
    // missing "{" and a "{" that is never closed. In either case the rest of the text is copied
    // after the loop.
    const std::size_t close = open == std::string_view::npos ? open : text.find('}', open);
    if (close == std::string_view::npos) break;
    out.append(text.substr(at, open - at));
    std::string_view key = text.substr(open + 1, close - open - 1);
    std::string_view form;
    // The mark is taken off before the decimals are looked for, so a key with both is written
    // "{radius.1…}". In the reverse order neither the mark nor the parameter would be recognised,
    // and the braces would stay in the prose.
    for (std::string_view mark : {ellipsis, plus_minus}) {
      if (key.ends_with(mark)) {
        form = mark;
        key.remove_suffix(mark.size());
      }
    }
    int decimals = -1;
    // For "radius.1" the last character is a digit with a dot before it, so decimals becomes 1 and
    // the key "radius". The size test guards the index and leaves at least one character of name.
    // Only a single digit is understood, so 9 decimals is the limit.
    if (key.size() > 2 && key[key.size() - 2] == '.' && key.back() >= '0' && key.back() <= '9') {
      decimals = key.back() - '0';
      key.remove_suffix(2);
    }
    // Keys must match exactly. The loop runs to the end, so if a record held the same key twice,
    // the later parameter would be used.
    const photodoc::filters::FilterParam* param = nullptr;
    for (const auto& p : spec.params) {
      if (p.key == key) param = &p;
    }
    if (!param) {
      // A key the record lacks stays as written, so the slip shows.
      out.append(text.substr(open, close + 1 - open));
    } else if (form == plus_minus) {
      // Only the upper end is read, so this mark belongs on ranges that mirror around zero: -100
      // to 100 gives "±100". For a lopsided range the lower end would go unmentioned.
      out.append(plus_minus).append(range_number(param->max, decimals));
    } else {
      // The en dash joins a plain range. With the "…" form the mark itself is the joiner, which
      // keeps a dash from standing next to a minus sign in a range that starts below zero.
      out.append(range_number(param->min, decimals))
          .append(form.empty() ? "\u2013" : form)
          .append(range_number(param->max, decimals));
    }
    // Scanning resumes after the closing brace, so text that was just inserted is never searched
    // for keys again.
    at = close + 1;
  }
  // Adds what follows the last replaced key, or the whole text if there was none. When the text
  // ends with "}", at equals the size and substr gives an empty view; a larger position would
  // throw.
  out.append(text.substr(std::min(at, text.size())));
  return out;
}

// Works only before the first call of raster_filter_rows; after that the list is fixed and a new
// value has no effect on it.
void set_camera_raw_available(bool available) { g_camera_raw_available = available; }

const std::vector<WexoMenuEntry>& raster_filter_rows() {
  // The lambda runs once, on the first call, and C++ makes other threads wait for it to finish.
  // Rows are pushed in menu order, each divider with an id of its own.
  static const std::vector<WexoMenuEntry> list = [] {
    std::vector<WexoMenuEntry> v;
    // A vector document passes this gate even when K::lastFilter does not hold.
    v.push_back({.id = "last-filter", .title = "Last Filter", .key = "f", .selector = "x_last_filter",
                 .gate = gate::any({g(K::lastFilter), g(K::vectorDocument)})});
    v.push_back(WexoMenuEntry::divider("filter-after-last"));
    v.push_back({.id = "filter-gallery", .title = "Filter Gallery…", .selector = "x_filter_gallery:",
                 .gate = WexoMenuGate::filter_gate(),
                 .dialog = "preview · catalogue with thumbnails · effect stack (add / reorder / eye / delete) · "
                           "parameters of the selected effect · OK / As Smart Filters / Cancel (⌥ Reset)"});
    v.push_back(WexoMenuEntry::divider("filter-after-gallery"));
    // The row and its divider are added together, so leaving them out does not put two dividers
    // side by side.
    if (g_camera_raw_available) {
      v.push_back({.id = "camera-raw-filter", .title = "Camera Raw…", .selector = "x_camera_raw_filter",
                   .gate = g(K::divuzDocument),
                   .dialog = "the Camera Raw develop window (sliders, tone curve, colour grading, HSL curves, crop / "
                             "straighten)"});
      v.push_back(WexoMenuEntry::divider("filter-after-camera-raw"));
    }
    v.push_back({.id = "filter-ai", .title = "AI (Nuvra)", .gate = g(K::divuzDocument), .children = ai_rows()});
    v.push_back(WexoMenuEntry::divider("filter-after-ai"));
    // Matched to the groups by id, not by position, so the order here does not matter; the menu
    // follows filter_groups.
    static constexpr std::pair<const char*, const char*> titles[] = {
        {"filter-enhance", "Enhance"},   {"filter-blur", "Blur"},         {"filter-sharpen", "Sharpen"},
        {"filter-noise", "Noise"},       {"filter-distort", "Distort"},   {"filter-pixelate", "Pixelate"},
        {"filter-render", "Render"},     {"filter-stylize", "Stylize"},   {"filter-optics", "Optics"},
        {"filter-retouch", "Retouch"},
    };
    for (const FilterGroup& group : filter_groups()) {
      // Stays empty if no entry matches, which would give a submenu without a title. A new group
      // therefore needs a line in the table above.
      const char* title = "";
      for (const auto& [id, t] : titles) {
        if (std::string_view(id) == group.group_id) title = t;
      }
      // The submenu has its own gate in addition to those of its rows. The rows are built here, so
      // this is when the catalogue is consulted, and it must be ready by the first call.
      v.push_back({.id = group.group_id, .title = title, .gate = g(K::divuzDocument), .children = group_rows(group)});
    }
    v.push_back(WexoMenuEntry::divider("filter-after-raster"));
    return v;
  }();
  return list;
}

}  // namespace brenlow
