/*
 * Turns a tool into the list of controls its options bar shows. A tool's raw value selects a row,
 * the row selects a fixed list of controls from `row_table`, and `options_row_controls` then
 * adjusts that fresh list to the current options and the tool. The adjustments run in a deliberate
 * order: marquee changes first, then state read for the well, the chip and the arrowhead fields,
 * then options without a reader, and last the tool check, which overrides every earlier enabled
 * flag and tip. Apart from constant tables nothing is kept between calls, so a caller sees a
 * changed option only by asking for the list again.
 */
#include "Brenlow/models/controls/options_bar_rows.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "Brenlow/models/controls/WexoBlendModePopup.h"
#include "Brenlow/models/controls/WexoGradientRampChip.h"
#include "SkiaBridge/canvas-tools/raster_tool_dispatch.h"

namespace brenlow {

namespace {

using Kind = WexoOptionsControlKind;
using Opt = WexoToolOption;

// One link from a tool's raw value to its row. The view points at a string literal, so the table
// owns no memory and can be built at compile time.
struct ToolRow {
  std::string_view raw;
  WexoOptionsBarRow row;
};

// Every tool with a row of its own; the others show the empty row.
constexpr ToolRow kToolRows[] = {
    {"marqueerect", WexoOptionsBarRow::marquee},     {"marqueeellipse", WexoOptionsBarRow::marquee},
    {"lasso", WexoOptionsBarRow::lasso},             {"lassopoly", WexoOptionsBarRow::lasso},
    {"wand", WexoOptionsBarRow::wand},               {"movelayer", WexoOptionsBarRow::move},
    {"bqcrop", WexoOptionsBarRow::crop},             {"eyedropper", WexoOptionsBarRow::eyedropper},
    {"fhpath", WexoOptionsBarRow::pencil},           {"bqpencil", WexoOptionsBarRow::pencil},
    {"bqbrush", WexoOptionsBarRow::brush},           {"spray", WexoOptionsBarRow::airbrush},
    {"bqairbrush", WexoOptionsBarRow::airbrush},     {"eraser", WexoOptionsBarRow::eraser},
    {"bqeraser", WexoOptionsBarRow::eraser},         {"bqstamp", WexoOptionsBarRow::stamp},
    {"bqsmudge", WexoOptionsBarRow::smudge},         {"bqblur", WexoOptionsBarRow::blur},
    {"bqsharpen", WexoOptionsBarRow::sharpen},       {"bqdodge", WexoOptionsBarRow::dodge},
    {"bqburn", WexoOptionsBarRow::burn},             {"bqsponge", WexoOptionsBarRow::sponge},
    {"bqspotheal", WexoOptionsBarRow::spotHeal},     {"bqheal", WexoOptionsBarRow::heal},
    {"bqbucket", WexoOptionsBarRow::bucket},         {"gradienttool", WexoOptionsBarRow::gradient},
    {"bqgradient", WexoOptionsBarRow::gradient},     {"line", WexoOptionsBarRow::line},
    {"bqline", WexoOptionsBarRow::line},             {"bqrect", WexoOptionsBarRow::shape},
    {"bqellipse", WexoOptionsBarRow::shape},         {"bqroundrect", WexoOptionsBarRow::roundedRect},
    {"bqpolygon", WexoOptionsBarRow::polygon},       {"text", WexoOptionsBarRow::type},
    {"textpath", WexoOptionsBarRow::type},           {"textparagraph", WexoOptionsBarRow::type},
    {"path", WexoOptionsBarRow::pen},                {"addanchor", WexoOptionsBarRow::pen},
    {"delanchor", WexoOptionsBarRow::pen},           {"convertanchor", WexoOptionsBarRow::pen},
    {"select", WexoOptionsBarRow::pathSelect},       {"directselect", WexoOptionsBarRow::pathSelect},
    {"xhand", WexoOptionsBarRow::hand},              {"zoom", WexoOptionsBarRow::zoom},
};

// Indexed by the numeric value of `WexoOptionsBarRow`, so the order must match the enum exactly.
// Inserting a row in the middle of the enum shifts every later name unless its name goes in at the
// same place. The fixed size of 31 rejects a surplus name at compile time, but a missing one would
// only leave an empty view at the end.
constexpr std::array<std::string_view, 31> kRowNames = {
    "marquee", "lasso", "wand",   "move",     "crop",      "eyedropper", "pencil", "brush",   "airbrush",
    "eraser",  "stamp", "smudge", "blur",     "sharpen",   "dodge",      "burn",   "sponge",  "spotHeal",
    "heal",    "bucket", "gradient", "line",  "shape",     "roundedRect", "polygon", "type",  "pen",
    "pathSelect", "hand", "zoom", "none",
};

// Options of the table that no canvas tool reads yet.
constexpr Opt kUnreadOptions[] = {
    Opt::marqueeStyle,   Opt::marqueeWidth,   Opt::marqueeHeight,  Opt::wandSampleAll,     Opt::moveAutoSelect,
    Opt::brushWetEdges,  Opt::stampSampleAll, Opt::bucketAllLayers, Opt::zoomResizeWindows,
};

// Painting options whose reader takes only some of the pop-up's entries:
// blur, sharpen and smudge work on the pixels beneath them and blend in no
// mode. The pencil, brush, airbrush and clone stamp blend in every listed one.
constexpr Opt kPaintBlendOptions[] = {Opt::blurMode, Opt::sharpenMode, Opt::smudgeMode};
// The stored texts that pass for the three options above. They are compared exactly, so the
// spelling and letter case must be those of the pop-up's keys.
constexpr std::string_view kPaintBlendKeys[] = {"normal"};

// Starting point of the builders below. Whatever a builder leaves alone keeps the struct's
// default: enabled, no bound option, width 0, no button action and empty texts.
WexoOptionsControl control(Kind kind) {
  WexoOptionsControl c;
  c.kind = kind;
  return c;
}

// The limits and the unit are only carried along for the widget; nothing is clamped here. The
// texts are copied into strings, so none of the pointers may be null; an empty literal stands for
// no unit or no tip.
WexoOptionsControl number(const char* label, Opt option, const char* unit, double low, double high, double width,
                          const char* axID, const char* tip = "") {
  WexoOptionsControl c = control(Kind::number);
  c.label = label;
  c.option = option;
  c.unit = unit;
  c.minValue = low;
  c.maxValue = high;
  c.width = width;
  c.axID = axID;
  c.toolTip = tip;
  return c;
}

// A check box has no separate caption: its title travels in `label`, and the width stays 0 so that
// it sizes itself.
WexoOptionsControl check(const char* title, Opt option, const char* axID, const char* tip = "") {
  WexoOptionsControl c = control(Kind::check);
  c.label = title;
  c.option = option;
  c.axID = axID;
  c.toolTip = tip;
  return c;
}

// A pop-up over a choice option lists the option's cases in order.
WexoOptionsControl popup(const char* label, Opt option, double width, const char* axID, const char* tip = "") {
  WexoOptionsControl c = control(Kind::popup);
  c.label = label;
  c.option = option;
  c.width = width;
  c.axID = axID;
  c.toolTip = tip;
  // The stored texts and their titles are parallel lists joined by index, so the spec needs a
  // title for each choice. The loop runs over the choices alone: an option without choices gives a
  // pop-up with no entries, and a surplus title would be ignored.
  const WexoToolOptionSpec& spec = wexo_tool_option_spec(option);
  for (std::size_t i = 0; i < spec.choices.size(); ++i)
    c.items.emplace_back(std::string(spec.choices[i]), std::string(spec.choice_titles[i]));
  return c;
}

// Unlike `popup`, this leaves `items` empty and records only the keys to disable. For `blurMode`
// that is each standard key except "normal"; for `brushMode`, which is not in
// `kPaintBlendOptions`, the list stays empty and every mode can be chosen.
WexoOptionsControl blend(Opt option) {
  WexoOptionsControl c = control(Kind::blendMode);
  c.option = option;
  c.width = 118;
  for (const std::string& key : WexoBlendModePopup::standardKeys()) {
    if (!option_item_read_by_a_tool(option, key)) c.unreadItems.push_back(key);
  }
  return c;
}

// The well is bound to no single option, so the later passes find it by its kind. Its tip and
// accessibility value are missing here and are filled in by `options_row_controls`.
WexoOptionsControl well() {
  WexoOptionsControl c = control(Kind::brushWell);
  c.width = 38;
  c.axID = kBrushWellAxID;
  c.label = "Brush";
  return c;
}

WexoOptionsControl divider() { return control(Kind::divider); }

// Carries no ramp yet: source and stops are read from the options later. The width of 0 lets the
// chip size itself.
WexoOptionsControl chip() {
  WexoOptionsControl c = control(Kind::gradientChip);
  c.axID = WexoGradientRampChip::kAccessibilityID;
  return c;
}

// Shared by the caption, hint and help-line kinds and by the empty row's message. With no bound
// option, such a control is touched only by the final pass that disables a whole row.
WexoOptionsControl text(Kind kind, const char* content, const char* axID = "") {
  WexoOptionsControl c = control(kind);
  c.label = content;
  c.axID = axID;
  return c;
}

// A button carries an action in place of an option, so the check for unread options passes over
// it.
WexoOptionsControl button(const char* title, WexoOptionsButtonAction action, const char* axID) {
  WexoOptionsControl c = control(Kind::button);
  c.label = title;
  c.action = action;
  c.axID = axID;
  return c;
}

// Shared by the shape, rounded rectangle and polygon rows, so that a change of wording reaches all
// three.
constexpr const char* kShapeHint =
    "Drag to draw a shape layer \u2014 \u21e7 constrains the proportions, \u2325 draws from the centre.";
constexpr const char* kToneRangeTip = "Which tones the stroke targets: shadows, midtones or highlights.";

WexoOptionsControl opacity(Opt option, const char* axID) { return number("Opacity", option, "%", 0, 100, 54, axID); }
WexoOptionsControl fade(Opt option, const char* axID) { return number("Fade", option, "steps", 0, 9999, 84, axID); }
// The lower limit is 1, where `opacity` allows 0, so the pressure, exposure and flow fields built
// with this cannot be set to nothing at all.
WexoOptionsControl strength(const char* label, Opt option, const char* axID) {
  return number(label, option, "%", 1, 100, 54, axID);
}

// The controls of each row before the options are read.
std::vector<WexoOptionsControl> row_table(WexoOptionsBarRow row) {
  using R = WexoOptionsBarRow;
  // There is no default case, which lets a compiler that checks switches over enums point out a
  // row that was added without controls. At run time such a row falls through to the empty message
  // below.
  switch (row) {
    // Width and height are listed here as they look for the fixed style: pixels, from 1 up.
    // `options_row_controls` removes both for the normal style and rewrites unit and lower limit
    // for the remaining one, so a change to these two entries has to be checked against that code.
    case R::marquee:
      return {popup("Style", Opt::marqueeStyle, 132, "wexo.opt.marquee.style"),
              number("W", Opt::marqueeWidth, "px", 1, 30000, 54, "wexo.opt.marquee.width"),
              number("H", Opt::marqueeHeight, "px", 1, 30000, 54, "wexo.opt.marquee.height"),
              divider(),
              number("Feather", Opt::marqueeFeather, "px", 0, 250, 54, "wexo.opt.marquee.feather"),
              check("Anti-aliased", Opt::marqueeAntialias, "wexo.opt.marquee.antialias")};
    case R::lasso:
      return {number("Feather", Opt::lassoFeather, "px", 0, 250, 54, "wexo.opt.lasso.feather"),
              check("Anti-aliased", Opt::lassoAntialias, "wexo.opt.lasso.antialias")};
    case R::wand:
      return {number("Tolerance", Opt::wandTolerance, "", 0, 255, 54, "wexo.opt.wand.tolerance",
                     "How far a pixel's colour may differ from the clicked one (0\u2013255). Select \u25b8 Grow / "
                     "Similar use it too."),
              check("Anti-aliased", Opt::wandAntialias, "wexo.opt.wand.antialias"),
              check("Contiguous", Opt::wandContiguous, "wexo.opt.wand.contiguous"),
              check("Sample Merged", Opt::wandSampleAll, "wexo.opt.wand.sampleall")};
    case R::move:
      return {check("Auto-select layer", Opt::moveAutoSelect, "wexo.opt.move.autoselect"),
              check("Show bounding box", Opt::moveShowTransform, "wexo.opt.move.showtransform")};
    // The numeric fields start at 0 and not at 1, because 0 is a meaningful entry: for the
    // resolution it keeps the document's own.
    case R::crop:
      return {popup("Ratio", Opt::cropRatio, 148, "wexo.opt.crop.ratio"),
              divider(),
              number("W", Opt::cropWidth, "px", 0, 30000, 54, "wexo.opt.crop.width"),
              number("H", Opt::cropHeight, "px", 0, 30000, 54, "wexo.opt.crop.height"),
              number("Resolution", Opt::cropResolution, "ppi", 0, 10000, 62, "wexo.opt.crop.resolution",
                     "0 keeps the document's own resolution."),
              check("Delete Cropped Pixels", Opt::cropDeleteCropped, "wexo.opt.crop.deletecropped")};
    case R::eyedropper:
      return {popup("Sample Size", Opt::eyedropperSampleSize, 132, "wexo.opt.eyedropper.samplesize")};
    case R::pencil:
      return {well(), blend(Opt::pencilMode), opacity(Opt::pencilOpacity, "wexo.opt.pencil.opacity"),
              fade(Opt::pencilFade, "wexo.opt.pencil.fade"),
              check("Auto Erase", Opt::pencilAutoErase, "wexo.opt.pencil.autoerase"),
              check("Stylus Pressure", Opt::pencilPressure, "wexo.opt.pencil.pressure")};
    case R::brush:
      return {well(), blend(Opt::brushMode), opacity(Opt::brushOpacity, "wexo.opt.brush.opacity"),
              fade(Opt::brushFade, "wexo.opt.brush.fade"),
              check("Wet Edges", Opt::brushWetEdges, "wexo.opt.brush.wetedges"),
              check("Stylus Pressure", Opt::brushPressure, "wexo.opt.brush.pressure")};
    case R::airbrush:
      return {well(), blend(Opt::airbrushMode), strength("Pressure", Opt::airbrushPressure, "wexo.opt.airbrush.pressure"),
              number("Rate", Opt::airbrushRate, "/s", 1, 100, 54, "wexo.opt.airbrush.rate",
                     "How fast paint keeps flowing while the cursor stands still."),
              fade(Opt::airbrushFade, "wexo.opt.airbrush.fade")};
    // The well comes second here, after the mode pop-up, because the mode decides whether the well
    // can be used.
    case R::eraser:
      return {popup("Mode", Opt::eraserMode, 96, "wexo.opt.eraser.mode"), well(),
              opacity(Opt::eraserOpacity, "wexo.opt.eraser.opacity"), fade(Opt::eraserFade, "wexo.opt.eraser.fade"),
              check("Erase to Transparent", Opt::eraserToTransparent, "wexo.opt.eraser.totransparent",
                    "On a transparent layer the eraser clears pixels; off, it paints the background colour.")};
    case R::stamp:
      return {well(), blend(Opt::stampMode), opacity(Opt::stampOpacity, "wexo.opt.stamp.opacity"),
              check("Aligned", Opt::stampAligned, "wexo.opt.stamp.aligned"),
              check("Sample Merged", Opt::stampSampleAll, "wexo.opt.stamp.sampleall")};
    case R::smudge:
      return {well(), blend(Opt::smudgeMode), strength("Pressure", Opt::smudgePressure, "wexo.opt.smudge.pressure"),
              check("Finger Painting", Opt::smudgeFingerPainting, "wexo.opt.smudge.fingerpainting",
                    "Start each smudge with the foreground colour.")};
    case R::blur:
      return {well(), blend(Opt::blurMode), strength("Pressure", Opt::blurPressure, "wexo.opt.blur.pressure")};
    case R::sharpen:
      return {well(), blend(Opt::sharpenMode), strength("Pressure", Opt::sharpenPressure, "wexo.opt.sharpen.pressure")};
    // Dodge and burn have the same controls but separate options, so each tool remembers its own
    // range and exposure. Only the tip text is shared.
    case R::dodge:
      return {well(), popup("Range", Opt::dodgeRange, 118, "wexo.opt.dodge.range", kToneRangeTip),
              strength("Exposure", Opt::dodgeExposure, "wexo.opt.dodge.exposure")};
    case R::burn:
      return {well(), popup("Range", Opt::burnRange, 118, "wexo.opt.burn.range", kToneRangeTip),
              strength("Exposure", Opt::burnExposure, "wexo.opt.burn.exposure")};
    case R::sponge:
      return {well(),
              popup("Mode", Opt::spongeMode, 118, "wexo.opt.sponge.mode",
                    "Desaturate drains colour toward grey; Saturate deepens it."),
              strength("Flow", Opt::spongeFlow, "wexo.opt.sponge.flow")};
    case R::spotHeal:
      return {well(), text(Kind::helpLine, "Paint over a blemish \u2014 it heals from the surrounding pixels.")};
    case R::heal:
      return {well(),
              check("Aligned", Opt::healAligned, "wexo.opt.heal.aligned",
                    "Keep the source offset locked between strokes; off, every stroke restarts at the point "
                    "Alt-clicked or Ctrl-clicked."),
              text(Kind::helpLine, "Alt-click or Ctrl-click sets the source.")};
    case R::bucket:
      return {popup("Fill", Opt::bucketFill, 110, "wexo.opt.bucket.fill"), blend(Opt::bucketMode),
              opacity(Opt::bucketOpacity, "wexo.opt.bucket.opacity"),
              number("Tolerance", Opt::bucketTolerance, "", 0, 255, 54, "wexo.opt.bucket.tolerance"),
              check("Anti-aliased", Opt::bucketAntialias, "wexo.opt.bucket.antialias"),
              check("Contiguous", Opt::bucketContiguous, "wexo.opt.bucket.contiguous"),
              check("All Layers", Opt::bucketAllLayers, "wexo.opt.bucket.alllayers")};
    // The chip only shows the ramp; the choice of source is made in the pop-up beside it.
    case R::gradient:
      return {chip(),
              popup("Gradient", Opt::gradientSource, 176, "wexo.opt.gradient.source"),
              popup("Type", Opt::gradientType, 96, "wexo.opt.gradient.type"),
              blend(Opt::gradientMode),
              opacity(Opt::gradientOpacity, "wexo.opt.gradient.opacity"),
              number("Midpoint", Opt::gradientMidpoint, "%", 1, 99, 54, "wexo.opt.gradient.midpoint"),
              check("Dither", Opt::gradientDither, "wexo.opt.gradient.dither"),
              check("Reverse", Opt::gradientReverse, "wexo.opt.gradient.reverse"),
              check("Transparency", Opt::gradientTransparency, "wexo.opt.gradient.transparency")};
    // The last three fields apply only to arrowheads. They are listed whether or not a head is
    // switched on, and `options_row_controls` disables them while both ends are off, so the row
    // keeps its layout when a box is ticked. Concavity is the one field in the table whose range
    // goes below zero.
    case R::line:
      return {number("Width", Opt::lineWidth, "px", 1, 1000, 54, "wexo.opt.line.width"),
              check("Anti-aliased", Opt::lineAntialias, "wexo.opt.line.antialias"),
              divider(),
              text(Kind::caption, "Arrowheads"),
              check("Start", Opt::lineArrowStart, "wexo.opt.line.arrowstart"),
              check("End", Opt::lineArrowEnd, "wexo.opt.line.arrowend"),
              number("W", Opt::lineArrowWidth, "%", 10, 5000, 62, "wexo.opt.line.arrowwidth"),
              number("L", Opt::lineArrowLength, "%", 10, 5000, 62, "wexo.opt.line.arrowlength"),
              number("Concavity", Opt::lineArrowConcavity, "%", -50, 50, 62, "wexo.opt.line.arrowconcavity")};
    case R::shape:
      return {text(Kind::hint, kShapeHint, "wexo.opt.shape.hint")};
    case R::roundedRect:
      return {number("Radius", Opt::shapeRadius, "px", 0, 1000, 54, "wexo.opt.shape.radius"), divider(),
              text(Kind::hint, kShapeHint, "wexo.opt.shape.hint")};
    // Three is the smallest number of sides a polygon can have, hence the lower limit.
    case R::polygon:
      return {number("Sides", Opt::shapeSides, "", 3, 100, 54, "wexo.opt.shape.sides"), divider(),
              text(Kind::hint, kShapeHint, "wexo.opt.shape.hint")};
    case R::zoom:
      return {check("Resize Windows To Fit", Opt::zoomResizeWindows, "wexo.opt.zoom.resizewindows"),
              button("Actual Pixels", WexoOptionsButtonAction::actualPixels, "wexo.opt.view.actualpixels"),
              button("Fit on Screen", WexoOptionsButtonAction::fitOnScreen, "wexo.opt.view.fitonscreen")};
    case R::hand:
      return {button("Actual Pixels", WexoOptionsButtonAction::actualPixels, "wexo.opt.view.actualpixels"),
              button("Fit on Screen", WexoOptionsButtonAction::fitOnScreen, "wexo.opt.view.fitonscreen")};
    // The whole row is one control that its widget fills with fields of its own. With no bound
    // option, it is left alone by the passes that look at options.
    case R::type: {
      WexoOptionsControl row;
      row.kind = Kind::typeRow;
      row.axID = "wexo.opt.type";
      return {row};
    }
    case R::pen:
    case R::pathSelect:
    case R::none:
      break;
  }
  // A row without controls still returns one entry, so the result is never an empty vector and the
  // bar has a message to show.
  WexoOptionsControl empty = text(Kind::empty, kOptionsBarEmptyText, kOptionsBarEmptyAxID);
  return {empty};
}

}  // namespace

// Searches the table from the top and takes the first exact match, so "fhpath" and "bqpencil" both
// give the pencil row. A raw value that is not listed is no error; it gives `none`, which shows
// the empty message.
WexoOptionsBarRow optionsBarRow(wexo_tool tool) {
  const std::string_view raw = wexo_tool_raw_value(tool);
  for (const ToolRow& entry : kToolRows)
    if (entry.raw == raw) return entry.row;
  return WexoOptionsBarRow::none;
}

// The index is not checked, so `row` must be one of the declared cases. The returned view points
// at a literal and stays valid for the whole run.
std::string_view options_bar_row_name(WexoOptionsBarRow row) { return kRowNames[static_cast<std::size_t>(row)]; }

bool options_row_works_for(wexo_tool tool) {
  // Rows without option controls (the empty row, the view buttons) never
  // depend on the tool's gestures.
  switch (optionsBarRow(tool)) {
    // These rows are answered without asking the raster dispatch, so their tools are never
    // disabled as a whole.
    case WexoOptionsBarRow::type:
    case WexoOptionsBarRow::pen:
    case WexoOptionsBarRow::pathSelect:
    case WexoOptionsBarRow::hand:
    case WexoOptionsBarRow::zoom:
    case WexoOptionsBarRow::none:
      return true;
    default:
      // For the remaining rows the row itself does not decide, the tool does. Two tools can share
      // a row and get different answers, because the dispatch is asked by raw value.
      return skiabridge::raster_dispatch_takes_tool(wexo_tool_raw_value(tool));
  }
}

std::string options_row_disabled_reason(wexo_tool tool) {
  // Asks the same test as `options_row_controls`, so an empty text and a usable row always go
  // together.
  if (options_row_works_for(tool)) return {};
  return std::string(wexo_tool_title(tool)) +
         " is a vector tool: no raster canvas reads these options for it. Choose the raster tool of the same "
         "name.";
}

// The table lists the exceptions, so a newly added option counts as read until it is entered
// there. Once a tool starts to read an option, removing its entry is what enables the control.
bool option_read_by_a_tool(WexoToolOption option) {
  return std::find(std::begin(kUnreadOptions), std::end(kUnreadOptions), option) == std::end(kUnreadOptions);
}

bool option_item_read_by_a_tool(WexoToolOption option, std::string_view item) {
  // Only the listed options restrict their entries. For any other option the answer is true
  // whatever `item` holds, even a text that is no entry of its pop-up.
  if (std::find(std::begin(kPaintBlendOptions), std::end(kPaintBlendOptions), option) == std::end(kPaintBlendOptions))
    return true;
  return std::find(std::begin(kPaintBlendKeys), std::end(kPaintBlendKeys), item) != std::end(kPaintBlendKeys);
}

std::string options_bar_label_tip(wexo_tool tool) { return "Options \u2014 " + std::string(wexo_tool_title(tool)); }

std::string options_bar_label_a11y(wexo_tool tool) { return "Options for " + std::string(wexo_tool_title(tool)); }

// `row` chooses the controls and `tool` decides whether they work; the two are not checked against
// each other. Callers normally pass `optionsBarRow(tool)`, since the final test looks up the
// tool's own row and not the one given here.
std::vector<WexoOptionsControl> options_row_controls(WexoOptionsBarRow row, wexo_tool tool,
                                                     const WexoToolOptionsModel& opts) {
  std::vector<WexoOptionsControl> controls = row_table(row);
  if (row == WexoOptionsBarRow::marquee) {
    // W and H only for a fixed style: ratio numbers, or pixel sizes.
    const WexoMarqueeStyle style = opts.marqueeStyle();
    // Removal comes before the loop below, so that loop meets width and height only for the two
    // styles that use them. The divider after them stays in every style.
    std::erase_if(controls, [&](const WexoOptionsControl& c) {
      // Comparing an empty optional with a value is simply false, so controls without an option
      // need no separate test here or in the comparisons further down.
      const bool size = c.option == Opt::marqueeWidth || c.option == Opt::marqueeHeight;
      return size && style == WexoMarqueeStyle::normal;
    });
    for (WexoOptionsControl& c : controls) {
      if (c.option == Opt::marqueeWidth || c.option == Opt::marqueeHeight) {
        // The fixed style counts pixels and starts at 1. Otherwise the numbers are parts of a
        // ratio, so they have no unit and may be fractions down to 0.01; the upper limit of 30000
        // holds for both.
        c.unit = style == WexoMarqueeStyle::fixed ? "px" : "";
        c.minValue = style == WexoMarqueeStyle::fixed ? 1 : 0.01;
      }
      if (c.option == Opt::marqueeAntialias) {
        // A rectangle along the pixel grid has no slanted edge to smooth, so the box is disabled
        // for that one tool. Each branch sets the tip as well, so a disabled box also says why.
        const bool rect = tool == wexo_tool::tool_marquee_rect;
        c.enabled = !rect;
        c.toolTip = rect ? "Anti-aliased applies to the Elliptical Marquee." : "Smooth the elliptical selection edge.";
      }
    }
  }
  // One arrowhead at either end is enough to enable the three size fields. With the start on and
  // the end off, width, length and concavity can all be edited.
  const bool arrows = opts.lineArrowStart() || opts.lineArrowEnd();
  // The well reads its own stored text: only an exact "block" disables it.
  const bool block = opts.read_string("bq.tool.eraser.mode", "brush") == "block";
  for (WexoOptionsControl& c : controls) {
    // Tip and accessibility value come from a single reading of the brush, so they describe the
    // same state.
    if (c.kind == Kind::brushWell) {
      const WexoBrushWellValues brush = WexoBrushWellValues::read(opts);
      c.toolTip = brush.tooltip();
      c.a11yValue = brush.accessibilityValue();
      // The well draws itself dimmed while disabled.
      if (row == WexoOptionsBarRow::eraser && block) c.enabled = false;
    }
    if (c.kind == Kind::gradientChip) {
      // Only the exact text "palette" selects the palette ramp; a missing or unknown value falls
      // back to `fgbg`. The stop list is handed over unparsed and is empty when nothing is stored.
      c.chipSource = opts.read_string("bq.tool.gradient.source", "fgbg") == "palette" ? WexoGradientSource::palette
                                                                                       : WexoGradientSource::fgbg;
      c.chipStops = opts.read_string("bq.tool.gradient.stops", "");
    }
    if (c.option == Opt::lineArrowWidth || c.option == Opt::lineArrowLength || c.option == Opt::lineArrowConcavity)
      c.enabled = arrows;
    // Runs after the marquee and arrowhead rules, so it has the last word over them within this
    // loop. The marquee width, for example, first gets its unit and limit and is then disabled
    // with the general tip. The optional is tested first because dereferencing an empty one is
    // undefined.
    if (c.option && !option_read_by_a_tool(*c.option)) {
      c.enabled = false;
      c.toolTip = kOptionUnreadTip;
    }
  }
  // Must stay last: it replaces the tips set above, so that every control gives the same reason,
  // and an earlier rule cannot enable a control again. Free Hand's pencil row, if the dispatch
  // does not take the tool, ends up with each control disabled and naming the tool.
  if (!options_row_works_for(tool)) {
    const std::string why = options_row_disabled_reason(tool);
    for (WexoOptionsControl& c : controls) {
      c.enabled = false;
      c.toolTip = why;
    }
  }
  return controls;
}

}  // namespace brenlow
