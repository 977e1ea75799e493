/*
 * Picks a symbol name for a menu item from its action selector and its title. Most menus have a
 * table of their own: a caller turns the menu's English title into an enum value, fetches that
 * table and passes it with the item to the lookup, which tries the action, then the shown title,
 * then the English title. File menu items take a separate path through an ordered rule list,
 * because their titles are matched by fragments as well as whole. Titles are lowercased before
 * matching, so title keys, prefixes and rule texts must be written in lower case, while selectors
 * are compared exactly as given.
 */
#include "Brenlow/models/menus/menu_icon_rules.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace brenlow {

namespace {

using Pairs = std::vector<std::pair<std::string_view, std::string_view>>;

// Actions and titles are found by whole key, so the order of their rows does not matter. Prefixes
// stay a list in the order written, because the first one that fits wins. The lookups below do not
// read the recursive flag.
WexoMenuIconTables make(const Pairs& actions, const Pairs& titles, Pairs prefixes, bool recursive) {
  WexoMenuIconTables t;
  t.by_action.insert(actions.begin(), actions.end());
  t.by_title.insert(titles.begin(), titles.end());
  t.prefixes = std::move(prefixes);
  t.recursive = recursive;
  return t;
}

// Whole selectors, case and colon included, checked before any File title is looked at. An item
// sending "performClose:" gets xmark.circle in any language.
constexpr std::pair<std::string_view, std::string_view> kFileActions[] = {
    {"newDocument:", "doc.badge.plus"}, {"openDocument:", "folder"}, {"performClose:", "xmark.circle"},
    {"close:", "xmark.circle"},         {"runPageLayout:", "doc.plaintext"}, {"printDocument:", "printer"},
    {"showAppSettings:", "gearshape"},
};

// How a rule's text is held against the title: found anywhere in it, equal to all of it, or at its
// start.
enum class Test { contains, equals, begins };

struct FileRule {
  Test test;
  std::string_view text;
  std::string_view symbol;
};

// Order is part of the rules, since the first hit wins and many texts overlap. "save as…" must
// meet "save as" before "save", "quick save" must come before "save", and "open as…" before the
// looser "open". "export" tests for equality, so it takes only the bare submenu title and leaves
// "export pdf…" to its own row. Put a narrower text above the wider one that would swallow it.
constexpr FileRule kFileRules[] = {
    {Test::contains, "camera raw", "camera.aperture"},
    {Test::contains, "import", "arrow.down.doc"},
    {Test::contains, "place linked", "divuz.on.rectangle"},
    {Test::contains, "place image", "divuz"},
    {Test::contains, "trace", "wand.and.stars"},
    {Test::contains, "export pdf", "arrow.up.doc"},
    {Test::contains, "export as", "square.and.arrow.up.circle"},
    {Test::contains, "export icon", "app.badge"},
    {Test::contains, "export heif", "square.stack"},
    {Test::contains, "export animation", "film"},
    {Test::contains, "export png", "square.and.arrow.up"},
    {Test::contains, "export tiff", "divuz.stack"},
    {Test::equals, "export", "square.and.arrow.up.on.square"},
    {Test::contains, "grid", "grid"},
    {Test::contains, "document setup", "doc.text"},
    {Test::contains, "set page to selection", "doc.viewfinder"},
    {Test::contains, "scripts", "scroll"},
    {Test::equals, "separation", "printer.dotmatrix.filled.and.paper"},
    {Test::contains, "separation setup", "printer.dotmatrix"},
    {Test::contains, "halftone screen", "circle.grid.3x3.fill"},
    {Test::begins, "transfer", "function"},
    {Test::contains, "open as", "folder.badge.gearshape"},
    {Test::contains, "quick save", "bolt"},
    {Test::begins, "new", "doc.badge.plus"},
    {Test::begins, "open", "folder"},
    {Test::contains, "save as", "square.and.arrow.down.on.square"},
    {Test::contains, "save", "square.and.arrow.down"},
    {Test::contains, "close", "xmark.circle"},
    {Test::contains, "revert", "arrow.uturn.backward"},
    {Test::contains, "page setup", "doc.plaintext"},
    {Test::contains, "print", "printer"},
};

// Named once so that the lookup and the list of all symbols at the end give the same value.
constexpr std::string_view kOpenRecentSymbol = "clock.arrow.circlepath";

}  // namespace

// Works byte by byte. The cast to unsigned char is needed because tolower is undefined for
// negative values other than EOF, which the bytes of UTF-8 text such as "…" can be where char is
// signed. In the C locale those bytes pass through unchanged, so keys can contain "…", but an
// accented capital is not folded either.
std::string lowercase_title(std::string_view title) {
  std::string out(title);
  for (char& ch : out) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return out;
}

// Each table is a function-local static, built the first time its menu is asked for and kept until
// the program ends, so the returned reference stays valid and later calls cost only the switch.
// The language makes that first build happen once even with several threads.
const WexoMenuIconTables& menu_icon_tables(WexoIconMenu menu) {
  switch (menu) {
    case WexoIconMenu::app: {
      // Prefixes serve titles that continue with other words: "About Korvi" becomes "about korvi"
      // and fits "about ". The action keys still matter, because "hide others" also fits "hide "
      // and would get eye.slash; sending "hideOtherApplications:" gives it eye.slash.fill first.
      // The space in "about " and "hide " keeps them from fitting longer words.
      static const WexoMenuIconTables tables = make(
      {
          {"orderFrontStandardAboutPanel:", "info.circle"},
          {"showAppSettings:", "gearshape"},
          {"hide:", "eye.slash"},
          {"hideOtherApplications:", "eye.slash.fill"},
          {"unhideAllApplications:", "eye"},
          {"terminate:", "power"},
      },
      {
          {"services", "gearshape.2"},
          {"keyboard shortcuts…", "keyboard"},
      },
      {
          {"about ", "info.circle"},
          {"settings", "gearshape"},
          {"preferences", "gearshape"},
          {"hide ", "eye.slash"},
          {"show all", "eye"},
          {"quit", "power"},
      }, false);
      return tables;
    }
    case WexoIconMenu::edit: {
      // The undo and redo prefixes catch titles that name the step, such as "undo typing", when
      // the item sends some other selector. Actions outrank titles, so "paste in front" gets its
      // own symbol only if its item does not send "paste:", which would give clipboard.
      static const WexoMenuIconTables tables = make(
      {
          {"undo:", "arrow.uturn.backward"},
          {"redo:", "arrow.uturn.forward"},
          {"cut:", "scissors"},
          {"copy:", "doc.on.doc"},
          {"paste:", "clipboard"},
          {"pasteAsPlainText:", "clipboard.fill"},
          {"delete:", "trash"},
      },
      {
          {"paste in front", "arrow.up.doc.on.clipboard"},
          {"paste in back", "doc.on.clipboard"},
          {"paste and match style", "clipboard.fill"},
          {"clear", "trash"},
          {"select all", "checklist"},
          {"deselect all", "checklist.unchecked"},
          {"select", "filemenu.and.selection"},
          {"select again", "arrow.counterclockwise"},
          {"same style", "sparkle.magnifyingglass"},
          {"same fill & stroke", "square.on.square"},
          {"same fill color", "square.fill"},
          {"same stroke color", "square"},
          {"same stroke weight", "lineweight"},
          {"same blending mode", "circle.lefthalf.filled"},
          {"same opacity", "checkerboard.rectangle"},
          {"masks", "circle.square"},
          {"stray points", "smallcircle.filled.circle"},
          {"inverse", "rectangle.2.swap"},
          {"define pattern…", "circle.grid.3x3"},
          {"define brush from selection", "paintbrush"},
          {"edit original", "pencil"},
          {"color settings…", "paintpalette"},
          {"keyboard shortcuts…", "keyboard"},
          {"find", "magnifyingglass"},
          {"spelling and grammar", "textformat.abc.dottedunderline"},
          {"substitutions", "text.badge.checkmark"},
          {"transformations", "textformat"},
          {"speech", "speaker.wave.2"},
          {"start dictation…", "mic"},
          {"emoji & symbols", "face.smiling"},
          {"emojis & symbols", "face.smiling"},
      },
      {
          {"undo", "arrow.uturn.backward"},
          {"redo", "arrow.uturn.forward"},
      }, true);
      return tables;
    }
    case WexoIconMenu::object: {
      // With no actions and no prefixes, only a whole title matches. The ellipsis is part of the
      // key: "expand…" has a symbol, "expand" has none.
      static const WexoMenuIconTables tables = make(
      {},
      {
          {"transform", "arrow.up.and.down.and.arrow.left.and.right"},
          {"transform again", "arrow.clockwise"},
          {"move…", "arrow.up.and.down.and.arrow.left.and.right"},
          {"scale…", "arrow.up.left.and.arrow.down.right"},
          {"rotate…", "rotate.right"},
          {"reflect…", "arrow.left.and.right.righttriangle.left.righttriangle.right"},
          {"shear…", "rhombus"},
          {"transform each…", "arrow.2.squarepath"},
          {"reset bounding box", "rectangle.dashed"},
          {"arrange", "square.3.layers.3d"},
          {"bring to front", "square.3.layers.3d.top.filled"},
          {"bring forward", "square.2.layers.3d.top.filled"},
          {"send backward", "square.2.layers.3d.bottom.filled"},
          {"send to back", "square.3.layers.3d.bottom.filled"},
          {"group", "square.on.square"},
          {"ungroup", "square.on.square.dashed"},
          {"lock", "lock"},
          {"unlock all", "lock.open"},
          {"hide selection", "eye.slash"},
          {"show all", "eye"},
          {"expand…", "arrow.triangle.branch"},
          {"rasterize…", "divuz"},
          {"path", "point.topleft.down.curvedto.point.bottomright.up"},
          {"join", "arrow.triangle.merge"},
          {"outline stroke", "pencil.and.outline"},
          {"offset path…", "arrow.up.left.and.down.right.and.arrow.up.right.and.down.left"},
          {"smooth", "scribble"},
          {"add anchor points", "plus.circle"},
          {"reorient path", "arrow.triangle.swap"},
          {"blend", "circle.lefthalf.filled"},
          {"compound paths", "square.on.circle"},
          {"pathfinder", "square.on.square.intersection.dashed"},
          {"clipping mask", "circle.square"},
          {"crop marks", "viewfinder"},
          {"convert to path", "point.3.connected.trianglepath.dotted"},
          {"image trace… (convert to vector)", "wand.and.stars"},
      },
      {}, true);
      return tables;
    }
    case WexoIconMenu::type: {
      // Short titles mean different things in different menus, which is why each menu has its own
      // table: "create" is link.badge.plus here and plus.square.on.square in the filter table.
      static const WexoMenuIconTables tables = make(
      {},
      {
          {"character…", "textformat"},
          {"paragraph…", "text.alignleft"},
          {"size", "textformat.size"},
          {"alignment", "text.aligncenter"},
          {"left", "text.alignleft"},
          {"center", "text.aligncenter"},
          {"right", "text.alignright"},
          {"justify", "text.justify.left"},
          {"justify all", "text.justify"},
          {"tracking…", "arrow.left.and.right"},
          {"leading…", "arrow.up.and.down.text.horizontal"},
          {"spacing…", "arrow.left.and.right.square"},
          {"change case", "textformat.abc"},
          {"uppercase", "textformat.size.larger"},
          {"lowercase", "textformat.size.smaller"},
          {"title case", "textformat.alt"},
          {"sentence case", "textformat.abc"},
          {"area type options…", "square.text.square"},
          {"type on a path options…", "point.topleft.down.curvedto.point.bottomright.up"},
          {"threaded text", "link"},
          {"create", "link.badge.plus"},
          {"release selection", "link"},
          {"remove threading", "xmark.circle"},
          {"wrap", "text.word.spacing"},
          {"make", "plus.circle"},
          {"release", "minus.circle"},
          {"create outlines", "character"},
          {"fit headline", "textformat.size.larger"},
      },
      {}, true);
      return tables;
    }
    case WexoIconMenu::filter: {
      // The action row gives "x_last_filter" its symbol whatever title the item shows at the time;
      // the title row covers the same item sent by another selector.
      static const WexoMenuIconTables tables = make(
      {
          {"x_last_filter", "clock.arrow.circlepath"},
      },
      {
          {"last filter", "clock.arrow.circlepath"},
          {"filter browser…", "square.grid.2x2"},
          {"colors", "paintpalette"},
          {"adjust colors…", "slider.horizontal.3"},
          {"convert to grayscale", "circle.lefthalf.filled"},
          {"invert colors", "circle.righthalf.filled"},
          {"saturate…", "drop"},
          {"create", "plus.square.on.square"},
          {"image trace… (convert to vector)", "wand.and.stars"},
          {"distort", "scribble.variable"},
          {"stylize", "sparkles"},
          {"add arrowheads…", "arrow.up.right"},
          {"drop shadow…", "shadow"},
          {"round corners…", "rectangle.roundedtop"},
          {"image effects…", "camera.filters"},
      },
      {}, true);
      return tables;
    }
    case WexoIconMenu::view: {
      // Items that switch between two titles need a row for each, such as "show rulers" and "hide
      // rulers"; with one missing, the symbol would vanish when the title flips. Some pairs share
      // a symbol and others change it: "show edges" is eye, "hide edges" is eye.slash. These
      // action keys have no colon, so a selector that has one does not match them.
      static const WexoMenuIconTables tables = make(
      {
          {"x_zoom_fit_layers_menu", "rectangle.stack"},
          {"x_zoom_200_menu", "percent"},
          {"x_zoom_print_size_menu", "printer"},
      },
      {
          {"outline", "square.dashed"},
          {"hide template", "square.dashed"},
          {"show template", "square.dashed"},
          {"preview", "eye"},
          {"show edges", "eye"},
          {"show guides", "eye"},
          {"pixel preview", "squareshape.split.2x2"},
          {"lut preview", "camera.filters"},
          {"color proof", "camera.filters"},
          {"sys:srgb profile", "circle.grid.2x2"},
          {"sys:display p3", "circle.grid.2x2"},
          {"sys:adobergb1998", "circle.grid.2x2"},
          {"sys:itu-709", "circle.grid.2x2"},
          {"sys:itu-2020", "circle.grid.2x2"},
          {"sys:romm rgb", "circle.grid.2x2"},
          {"sys:generic rgb profile", "circle.grid.2x2"},
          {"off", "eye.slash"},
          {"hide edges", "eye.slash"},
          {"hide guides", "eye.slash"},
          {"film daylight", "sun.max"},
          {"film tungsten", "lightbulb"},
          {"black & white", "circle.lefthalf.filled"},
          {"kodak tri-x 400", "circle.lefthalf.filled"},
          {"kodak portra 400", "film"},
          {"kodak kodachrome 64", "film"},
          {"fuji c200", "film"},
          {"fuji pro 400h", "film"},
          {"fuji provia 100f", "film"},
          {"fuji velvia 100", "film"},
          {"fuji x-tra 400", "film"},
          {"kodak ektachrome 100", "film"},
          {"kodak ektar 100", "film"},
          {"kodak gold 200", "film"},
          {"kodak portra 160", "film"},
          {"kodak portra 800", "film"},
          {"kodak portra 800 +1", "film"},
          {"kodak portra 800 +2", "film"},
          {"kodak ultramax 400", "film"},
          {"kodak verita 200d", "film"},
          {"kodak vision3 200t (2383)", "film"},
          {"kodak vision3 250d (2383)", "film"},
          {"kodak vision3 500t (2383)", "film"},
          {"kodak vision3 50d (2383)", "film"},
          {"custom lut", "doc"},
          {"snap to point", "smallcircle.filled.circle"},
          {"new view…", "macwindow.badge.plus"},
          {"edit views…", "macwindow.on.rectangle"},
          {"zoom in", "plus.magnifyingglass"},
          {"zoom out", "minus.magnifyingglass"},
          {"fit in window", "arrow.up.left.and.down.right.magnifyingglass"},
          {"actual size", "1.magnifyingglass"},
          {"hide artboard", "rectangle"},
          {"show artboard", "rectangle"},
          {"hide page tiling", "rectangle.split.2x2"},
          {"show page tiling", "rectangle.split.2x2"},
          {"show rulers", "ruler"},
          {"hide rulers", "ruler"},
          {"hide bounding box", "rectangle.dashed"},
          {"show bounding box", "rectangle.dashed"},
          {"show transparency grid", "checkerboard.rectangle"},
          {"hide transparency grid", "checkerboard.rectangle"},
          {"guides", "lines.measurement.horizontal"},
          {"lock guides", "lock"},
          {"make guides", "plus"},
          {"release guides", "minus.circle"},
          {"clear guides", "trash"},
          {"smart guides", "wand.and.rays"},
          {"show grid", "grid"},
          {"hide grid", "grid"},
          {"snap to grid", "grid.circle"},
          {"pixel perfect", "square.grid.3x3"},
          {"display performance", "speedometer"},
          {"fast display (256 px)", "hare"},
          {"typical display (256 px)", "gauge"},
          {"high quality display (512 px)", "tortoise"},
      },
      {}, true);
      return tables;
    }
    case WexoIconMenu::window: {
      // Rows for open windows carry titles no table can foresee, so "makeKeyAndOrderFront:"
      // supplies macwindow by action. It does so even for a title that is also a key, such as
      // "info".
      static const WexoMenuIconTables tables = make(
      {
          {"performMiniaturize:", "arrow.down.right.and.arrow.up.left"},
          {"x_minimize_all_windows_menu:", "square.stack.3d.down.right"},
          {"performZoom:", "arrow.up.left.and.arrow.down.right"},
          {"x_window_full_view_menu:", "rectangle.inset.filled"},
          {"x_window_centered_view_menu:", "rectangle.center.inset.filled"},
          {"arrangeInFront:", "square.3.layers.3d.top.filled"},
          {"makeKeyAndOrderFront:", "macwindow"},
      },
      {
          {"toolbox", "wrench.and.screwdriver"},
          {"control palette", "slider.horizontal.3"},
          {"filters", "square.grid.2x2"},
          {"swatches", "swatchpalette"},
          {"gradient", "circle.lefthalf.filled"},
          {"pattern", "circle.grid.3x3"},
          {"pathfinder", "square.on.square.intersection.dashed"},
          {"spray", "paintbrush.pointed"},
          {"brushes", "paintbrush"},
          {"symbols", "square.on.square"},
          {"stroke", "lineweight"},
          {"transparency", "checkerboard.rectangle"},
          {"character", "textformat"},
          {"paragraph", "text.alignleft"},
          {"align", "align.horizontal.left"},
          {"transform", "scale.3d"},
          {"info", "info.circle"},
          {"links", "link"},
          {"scripts", "curlybraces"},
          {"ai console", "brain"},
          {"ai script console", "curlybraces.square"},
          {"debug", "ant"},
          {"feedback", "text.bubble"},
          {"beta tools", "testtube.2"},
          {"navigator", "map"},
          {"layers", "square.stack.3d.up"},
          {"channels", "rectangle.stack"},
          {"paths", "point.topleft.down.curvedto.point.bottomright.up"},
          {"histogram", "chart.bar"},
          {"history", "clock.arrow.circlepath"},
          {"levels", "chart.bar.xaxis"},
          {"scopes", "waveform.and.magnifyingglass"},
          {"hsl curves", "waveform.path"},
          {"actions", "record.circle"},
          {"sample", "testtube.2"},
          {"workspace", "rectangle.3.group"},
          {"keyboard shortcuts…", "keyboard"},
          {"reset palettes…", "arrow.counterclockwise"},
          {"reset palettes", "arrow.counterclockwise"},
      },
      {}, false);
      return tables;
    }
    case WexoIconMenu::help: {
      // Both "rect" and "rectangle" are listed because a title key must fit whole; neither would
      // match through the other. The two help prefixes also accept titles with more text after
      // them.
      static const WexoMenuIconTables tables = make(
      {
          {"x_show_help:", "questionmark.circle"},
          {"showHelp:", "questionmark.circle"},
      },
      {
          {"tools", "wrench.and.screwdriver"},
          {"send feedback…", "paperplane"},
          {"credits", "person.2"},
          {"selection", "cursorarrow"},
          {"direct selection", "cursorarrow.and.square.on.square.dashed"},
          {"path", "pencil.tip"},
          {"free hand", "scribble"},
          {"spray", "paintbrush.pointed"},
          {"airbrush", "paintbrush.pointed"},
          {"eraser", "eraser"},
          {"line", "line.diagonal"},
          {"rect", "rectangle"},
          {"rectangle", "rectangle"},
          {"ellipse", "oval"},
          {"rounded rect", "app"},
          {"rounded rectangle", "app"},
          {"polygon", "pentagon"},
          {"star", "star"},
          {"text", "character.cursor.ibeam"},
          {"text pencil", "signature"},
          {"eyedropper", "eyedropper"},
          {"scissors", "scissors"},
          {"measure", "ruler"},
          {"gradient", "circle.lefthalf.filled"},
          {"rotate", "rotate.right"},
          {"scale", "arrow.up.left.and.arrow.down.right"},
          {"reflect", "arrow.left.and.right.righttriangle.left.righttriangle.right"},
          {"shear", "rhombus"},
          {"hand", "hand.raised"},
          {"zoom", "magnifyingglass"},
          {"rectangular marquee", "rectangle.dashed"},
          {"elliptical marquee", "circle.dashed"},
          {"lasso", "lasso"},
          {"polygonal lasso", "lasso"},
          {"magic wand", "wand.and.rays"},
          {"move", "arrow.up.and.down.and.arrow.left.and.right"},
          {"crop", "crop"},
          {"straighten", "level"},
          {"pencil", "pencil"},
          {"paintbrush", "paintbrush"},
          {"rubber stamp", "seal"},
          {"smudge", "hand.point.up.left"},
          {"blur", "drop"},
          {"sharpen", "triangle"},
          {"dodge", "sun.min"},
          {"burn", "flame"},
          {"sponge", "humidity"},
          {"spot healing brush", "bandage"},
          {"healing brush", "bandage.fill"},
          {"paint bucket", "drop.fill"},
      },
      {
          {"korvi help", "questionmark.circle"},
          {"wexo help", "questionmark.circle"},
      }, true);
      return tables;
    }
  }
  // Reached only for a value that no case above handles. The empty table makes every lookup come
  // back with nothing, and being static it outlives the returned reference.
  static const WexoMenuIconTables none;
  return none;
}

// The title must be the English one, spelled and capitalised as in the map, since nothing is
// lowercased here. "File" is not a key and gives nullopt; its items go through
// file_menu_item_symbol instead.
std::optional<WexoIconMenu> icon_menu_named(std::string_view english_title) {
  static const std::map<std::string_view, WexoIconMenu> menus = {
      {"Korvi", WexoIconMenu::app},     {"Edit", WexoIconMenu::edit},     {"Object", WexoIconMenu::object},
      {"Type", WexoIconMenu::type},     {"Filter", WexoIconMenu::filter}, {"View", WexoIconMenu::view},
      {"Window", WexoIconMenu::window}, {"Help", WexoIconMenu::help},
      // A vector window's effects (Drop Shadow…, Stylize, Colors) have the Filter menu's rows.
      {"Effect", WexoIconMenu::filter},
  };
  auto found = menus.find(english_title);
  if (found == menus.end()) return std::nullopt;
  return found->second;
}

// Expects a title already in lower case. A whole-title match beats every prefix, and among
// prefixes the first in list order wins. No key or prefix in the tables above is empty, so an
// empty title gets nothing.
std::optional<std::string_view> icon_for_title(std::string_view title, const WexoMenuIconTables& tables) {
  if (auto found = tables.by_title.find(title); found != tables.by_title.end()) return found->second;
  for (const auto& [prefix, symbol] : tables.prefixes) {
    if (title.starts_with(prefix)) return symbol;
  }
  return std::nullopt;
}

// The shown title is tried before the English one, so the English text acts as a fallback for
// translated menus. With title "Annuler", English "Undo" and an action the edit table does not
// know, "annuler" finds nothing and "undo" then gives arrow.uturn.backward. The result is a symbol
// from the tables, not a view into the two local strings, so it can be returned.
std::optional<std::string_view> menu_item_symbol(const WexoMenuIconTables& tables, std::string_view title,
                                                 std::string_view english, std::string_view action) {
  const std::string shown = lowercase_title(title);
  const std::string key = lowercase_title(english.empty() ? title : english);
  // The action is compared as given, without lowercasing, since selectors are case-sensitive; an
  // empty one never counts as a match.
  if (auto found = tables.by_action.find(action); !action.empty() && found != tables.by_action.end()) return found->second;
  if (std::optional<std::string_view> symbol = icon_for_title(shown, tables)) return symbol;
  // When the English title is empty or folds to the same text, a second search could only fail
  // again, so it is skipped.
  if (key != shown) return icon_for_title(key, tables);
  return std::nullopt;
}

// Also expects lower case. For "save as…" the rules run down to "save as" and stop there, giving
// square.and.arrow.down.on.square; the "save" row is not reached.
std::optional<std::string_view> file_item_symbol(std::string_view title, bool open_recent) {
  // Must come before the rules: "open recent" would otherwise meet the "open" row and get folder.
  if (open_recent) return kOpenRecentSymbol;
  for (const FileRule& rule : kFileRules) {
    // The last branch is the contains test, which accepts the text at any position, so "new from
    // camera raw" meets the "camera raw" row before the later "new" row.
    const bool hit = rule.test == Test::equals   ? title == rule.text
                     : rule.test == Test::begins ? title.starts_with(rule.text)
                                                 : title.find(rule.text) != std::string_view::npos;
    if (hit) return rule.symbol;
  }
  return std::nullopt;
}

// Tries whole selectors, then selector beginnings, then the two titles. A known action therefore
// wins even over open_recent, which is looked at only once the titles are searched.
std::optional<std::string_view> file_menu_item_symbol(std::string_view title, std::string_view english,
                                                      std::string_view action, bool open_recent) {
  for (const auto& [name, symbol] : kFileActions) {
    if (action == name) return symbol;
  }
  // This has to stand before the "saveDocument" test, which "saveDocumentAs:" also passes; in the
  // other order Save As would get the plain save symbol, square.and.arrow.down.
  if (action.starts_with("saveDocumentAs")) return "square.and.arrow.down.on.square";
  if (action.starts_with("saveDocument")) return "square.and.arrow.down";
  if (action.starts_with("revert")) return "arrow.uturn.backward";
  // "printDocument:" has already returned from the loop above, so this serves the other selectors
  // that start with "print".
  if (action.starts_with("print")) return "printer";
  const std::string shown = lowercase_title(title);
  const std::string key = lowercase_title(english.empty() ? title : english);
  // If open_recent is set, this call always yields a symbol and the English title is never
  // searched.
  if (std::optional<std::string_view> symbol = file_item_symbol(shown, open_recent)) return symbol;
  if (key != shown) return file_item_symbol(key, open_recent);
  return std::nullopt;
}

// Gathers the symbols the lookups in this file can return. The set drops repeats, since many
// symbols serve several rows, and sorts the rest by byte order, so the result does not depend on
// the order of the tables.
std::vector<std::string_view> menu_icon_rule_symbols() {
  std::set<std::string_view> seen;
  // The menus are listed by hand: one added to the enum has to be added here too, or its symbols
  // are left out. The first call builds whichever of these tables do not exist yet.
  for (WexoIconMenu menu : {WexoIconMenu::app, WexoIconMenu::edit, WexoIconMenu::object, WexoIconMenu::type,
                            WexoIconMenu::filter, WexoIconMenu::view, WexoIconMenu::window, WexoIconMenu::help}) {
    const WexoMenuIconTables& t = menu_icon_tables(menu);
    for (const auto& [key, symbol] : t.by_action) seen.insert(symbol);
    for (const auto& [key, symbol] : t.by_title) seen.insert(symbol);
    for (const auto& [key, symbol] : t.prefixes) seen.insert(symbol);
  }
  for (const auto& [name, symbol] : kFileActions) seen.insert(symbol);
  for (const FileRule& rule : kFileRules) seen.insert(rule.symbol);
  seen.insert(kOpenRecentSymbol);
  // The symbols file_menu_item_symbol returns straight from its selector tests stand in no table,
  // so they are repeated here. Rows above already hold the same names today, and inserting them
  // again changes nothing; a new literal there needs its own line here.
  seen.insert("square.and.arrow.down.on.square");
  seen.insert("square.and.arrow.down");
  seen.insert("arrow.uturn.backward");
  seen.insert("printer");
  seen.insert("trash");
  // Copies the views out of the local set; the characters they point to are not owned by it, so
  // the views outlast this call.
  return {seen.begin(), seen.end()};
}

}  // namespace brenlow
