/*
 * Builds the help window's content as a flat list of styled pieces, in reading order, for a caller
 * to lay out. Fixed prose is mixed with three generated parts: the tool rows from a table here,
 * and the shortcut and menu sections from the menu bar tree passed in. The version line comes from
 * the facts, which help_facts_from_build_info can fill from the build information. Nothing is kept
 * between calls, so a changed menu bar shows up only when the text is built again.
 */
#include "Brenlow/models/dialogs/help_text.h"

#include <cctype>
#include <optional>
#include <string_view>
#include <utility>

#include "Brenlow/models/tools/wexo_tool.h"
#include "packages/utilities/foundation/build_info.h"

namespace brenlow {

namespace {

using S = WexoHelpStyle;

// The strings are taken by value and moved into the piece, so callers can hand over a row's text
// without a copy. Headings and prose leave `value` and `link` empty; a row puts its key or letter
// in `value`.
WexoHelpPiece piece(S style, std::string text, std::string value = {}, std::string link = {}) {
  return {style, std::move(text), std::move(value), std::move(link)};
}

// The toolbox in order with this window's own letters.
constexpr std::pair<wexo_tool, std::string_view> kHelpTools[] = {
    {wexo_tool::tool_selection, "v"}, {wexo_tool::tool_direct_select, "a"}, {wexo_tool::tool_path, "p"},
    {wexo_tool::tool_fhpath, ""},     {wexo_tool::tool_spray, "b"},         {wexo_tool::tool_eraser, ""},
    {wexo_tool::tool_line, "\\"},     {wexo_tool::tool_rect, "m"},          {wexo_tool::tool_ellipse, "l"},
    {wexo_tool::tool_rounded_rect, ""}, {wexo_tool::tool_polygon, "g"},     {wexo_tool::tool_star, "s"},
    {wexo_tool::tool_text, "t"},      {wexo_tool::tool_text_pencil, ""},    {wexo_tool::tool_eyedropper, "i"},
    {wexo_tool::tool_scissor, "c"},   {wexo_tool::tool_measure, ""},        {wexo_tool::tool_gradient, ""},
    {wexo_tool::tool_rotate, ""},     {wexo_tool::tool_scale, ""},          {wexo_tool::tool_reflect, ""},
    {wexo_tool::tool_shear, ""},      {wexo_tool::tool_hand, "h"},          {wexo_tool::tool_zoom, "z"},
};

// The most titles a menu's summary line names before it is cut short with an ellipsis.
constexpr std::size_t kSummaryTitles = 12;

std::string trim_blanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return std::string(text);
}

std::string upper(std::string_view text) {
  std::string out(text);
  // The cast to unsigned char is needed because std::toupper is undefined for negative values,
  // which a plain char above 0x7F may be. Signs such as the backslash come back unchanged.
  for (char& ch : out) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return out;
}

// Rows of a menu's items without submenus; the Tools submenu has its own section.
void collect(const std::vector<WexoShortcutMenuNode>& items, const std::string& prefix,
             std::vector<std::pair<std::string, std::string>>& out) {
  // Walks depth first, so rows keep the menu's own order. Each level adds its title to the prefix:
  // an item "PDF" inside "Export" gives the path "Export ▸ PDF". The top menu's name is not part
  // of the path, since it becomes the heading.
  for (const WexoShortcutMenuNode& item : items) {
    if (item.separator) continue;
    const std::string title = trim_blanks(item.title);
    // A blank title drops the item together with any submenu under it, as there would be nothing
    // to show in the path.
    if (title.empty()) continue;
    const std::string path = prefix.empty() ? title : prefix + " ▸ " + title;
    if (item.has_submenu) {
      // Compared with the trimmed title and at every depth below the menu bar. A submenu item
      // gives no row of its own, even if it carries a key.
      if (title != "Tools") collect(item.children, path, out);
      continue;
    }
    if (!item.key.empty()) out.emplace_back(path, shortcut_key_text(item.key, item.modifiers));
  }
}

// Gathers a menu's rows before writing its heading, so a menu without any shortcut leaves no empty
// heading behind. When no menu gives a row, a single sentence takes the place of the list. Entries
// of the menu bar without a submenu are passed over.
void add_shortcut_sections(const std::vector<WexoShortcutMenuNode>& menu_bar, std::vector<WexoHelpPiece>& out) {
  bool any = false;
  for (const WexoShortcutMenuNode& top : menu_bar) {
    if (!top.has_submenu) continue;
    std::vector<std::pair<std::string, std::string>> rows;
    collect(top.children, "", rows);
    if (rows.empty()) continue;
    any = true;
    out.push_back(piece(S::menu_heading, top.title, {}));
    // `rows` belongs to this turn of the loop and is not read again, so its strings can be moved
    // out.
    for (auto& [path, key] : rows) out.push_back(piece(S::row, std::move(path), std::move(key)));
  }
  if (!any) out.push_back(piece(S::body, "No keyboard shortcuts are installed in the menu bar.", {}));
}

// Writes one heading and one comma-separated line for each menu that has something to name. Unlike
// the shortcut list it looks at direct children only, marks submenus with ▸ instead of entering
// them, and includes items without a key.
void add_menu_summaries(const std::vector<WexoShortcutMenuNode>& menu_bar, std::vector<WexoHelpPiece>& out) {
  for (const WexoShortcutMenuNode& top : menu_bar) {
    if (!top.has_submenu) continue;
    std::string line;
    std::size_t taken = 0;
    std::size_t titled = 0;
    for (const WexoShortcutMenuNode& item : top.children) {
      if (item.separator || item.title.empty()) continue;
      ++titled;
      const std::string title = trim_blanks(item.title);
      // Skips rather than leaves the loop at the limit, because `titled` must go on counting to
      // show whether something was left out.
      if (title.empty() || taken == kSummaryTitles) continue;
      if (taken) line += ", ";
      line += item.has_submenu ? title + " ▸" : title;
      ++taken;
    }
    if (taken == 0) continue;
    // With 15 titled items, 12 are named and the line ends in ", …"; with exactly 12 there is no
    // ellipsis.
    if (titled > taken) line += ", …";
    out.push_back(piece(S::menu_heading, top.title, {}));
    out.push_back(piece(S::body, std::move(line), {}));
  }
}

}  // namespace

WexoHelpFacts help_facts_from_build_info() {
  auto value = [](std::string_view key) {
    const std::optional<std::string_view> v = utilities::build_info_value(key);
    return v ? std::string(*v) : std::string();
  };
  WexoHelpFacts facts;
  facts.bundle_name = value("CFBundleName");
  facts.short_version = value("CFBundleShortVersionString");
  facts.build = value("CFBundleVersion");
  facts.release_name = value("KorviBuildChannel");
  if (facts.release_name.empty()) facts.release_name = "Linux";
  return facts;
}

std::vector<WexoHelpPiece> build_help_text(const WexoHelpFacts& facts, const std::vector<WexoShortcutMenuNode>& menu_bar) {
  std::vector<WexoHelpPiece> out;
  // An empty bundle name falls back to the built-in one, so the title never starts with a bare "
  // Help".
  out.push_back(piece(S::title, (facts.bundle_name.empty() ? std::string("Korvi") : facts.bundle_name) + " Help", {}));
  // One of the two values is enough for the line to appear; it is left out when both are empty.
  // Version 2.1 with build 40 and release name Linux reads "Version 2.1 (build 40) — Linux".
  if (!facts.short_version.empty() || !facts.build.empty()) {
    out.push_back(piece(S::body,
                   "Version " + facts.short_version + " (build " + facts.build + ") — " + facts.release_name, {}));
  }

  // A spacer opens each section, and one more closes the text at the end. A new section should
  // bring its own.
  out.push_back(piece(S::spacer, {}, {}));
  out.push_back(piece(S::heading, "Getting Started", {}));
  out.push_back(piece(S::body,
                 "Korvi is a vector drawing application whose documents are plain SVG files. File ▸ New creates a "
                 "document, File ▸ Open opens an existing one and File ▸ Save writes SVG back to disk; File also holds "
                 "the import/export commands (PDF in, and PDF / PNG / TIFF out) and printing.",
                 {}));
  out.push_back(piece(S::body,
                 "You draw on the canvas of the document window. The drawing tools live in the Tools palette (Window ▸ "
                 "Toolbox) beside the canvas. Tool slots that carry a small corner triangle are flyouts: press and "
                 "hold the slot to reveal its sub-tools (for example the pen's Add / Delete / Convert anchor tools, or "
                 "the type tool's Type on a Path and Area Type variants). Every palette — colour, stroke, type, layers "
                 "and the rest — is shown or hidden from the Window menu.",
                 {}));

  out.push_back(piece(S::spacer, {}, {}));
  out.push_back(piece(S::heading, "Tools", {}));
  out.push_back(piece(S::body,
                 "The Tools palette, in order. The letter is the tool's shortcut: press it while the canvas has the "
                 "keyboard focus (tools without a letter are chosen from the Tools palette).",
                 {}));
  // Titles come from wexo_tool_title, but the letters come from the table above, so a changed tool
  // shortcut has to be changed there too. A tool without a letter shows a dash, which the
  // paragraph above explains to the reader.
  for (const auto& [tool, letter] : kHelpTools) {
    out.push_back(piece(S::row, std::string(wexo_tool_title(tool)), letter.empty() ? std::string("—") : upper(letter)));
  }

  out.push_back(piece(S::spacer, {}, {}));
  out.push_back(piece(S::heading, "Keyboard Shortcuts", {}));
  out.push_back(piece(S::body,
                 "Every command in the menu bar that carries a key equivalent, grouped by its menu. This list is read "
                 "from the menus themselves, so it always matches this build.",
                 {}));
  // Goes straight after its introduction, because the pieces are shown in the order they are
  // added. The claim in that introduction rests on `menu_bar` being the tree of the menus actually
  // installed.
  add_shortcut_sections(menu_bar, out);

  out.push_back(piece(S::spacer, {}, {}));
  out.push_back(piece(S::heading, "Menus", {}));
  out.push_back(piece(S::body, "What each menu of the menu bar contains (submenus are marked with ▸).", {}));
  // Uses the same tree as the shortcut section, so the two sections name the same menus and items.
  add_menu_summaries(menu_bar, out);

  out.push_back(piece(S::spacer, {}, {}));
  out.push_back(piece(S::heading, "Sending Feedback", {}));
  out.push_back(piece(S::body,
                 "Found a bug, or something behaves differently from what you expected? There are three ways to tell "
                 "us, and they all reach the same place:",
                 {}));
  out.push_back(piece(S::bullet,
                 "The 💬 button at the bottom-left of the canvas opens the Feedback palette — a chat where you can type "
                 "a message, paste an image with Ctrl+V, drag a file in from the file manager or pick one with the file "
                 "button.",
                 {}));
  out.push_back(piece(S::bullet, "Window ▸ Feedback opens that same palette without leaving the keyboard.", {}));
  out.push_back(piece(S::bullet,
                 "Help ▸ Send Feedback… opens the very same palette, from anywhere in the app — even with no document "
                 "open.",
                 {}));
  // The link is the fourth argument, so an empty value has to be passed before it. This is the one
  // piece here that carries a link.
  out.push_back(piece(S::bullet, "Or write one report, with pictures, in the Send Feedback window.", {}, kHelpFeedbackWindowLink));
  // Tells users what leaves their machine, so the wording has to change together with what a
  // report contains, including the 2,000-character limit on the log.
  out.push_back(piece(S::body,
                 "Reports are sent to the project's feedback service. A report carries your message, the pictures and "
                 "the recording you attached yourself, the app's version and build, the system version, your language "
                 "setting, the keyboard layout, the screen size and the last 2,000 characters of the app's log (with "
                 "your home folder written as ~) — never the contents of your document. If you are offline the report "
                 "is kept on disk and sent automatically as soon as the connection is back.",
                 {}));
  out.push_back(piece(S::spacer, {}, {}));
  return out;
}

}  // namespace brenlow
