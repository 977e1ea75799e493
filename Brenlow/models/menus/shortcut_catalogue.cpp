/*
 * Flattens a menu tree into groups of displayable shortcuts, and narrows those groups by a search
 * text. The catalogue hands the children of a top-level submenu to a recursive walk, which turns
 * keys into text and joins titles into a path. Filtering works on that finished result, so a query
 * is compared with the displayed key text and the path, not with the menu's raw keys. No state is
 * kept between calls, but row ids are drawn afresh in every walk, so two catalogues of the same
 * menu differ in their ids.
 */
#include "Brenlow/models/menus/shortcut_catalogue.h"

#include <cctype>
#include <cstdint>
#include <optional>

#include "Brenlow/models/menus/WexoMenuEntry.h"
#include "platform/uuid.h"

namespace brenlow {

namespace {

// The one scalar value of a key written as one UTF-8 character; none for a
// longer or broken key.
std::optional<std::uint32_t> single_scalar(std::string_view key) {
  if (key.empty()) return std::nullopt;
  const unsigned char lead = static_cast<unsigned char>(key[0]);
  // The high bits of the lead byte give the length: 0xEF, the first byte of U+F700, starts with
  // 1110 and so asks for three bytes. A stray continuation byte such as 0x80 fits no pattern and
  // gives 0.
  const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
  // A named key such as "F5" starts with a one-byte character but is two bytes long, so it drops
  // out here and key_name returns it as written.
  if (length == 0 || length != key.size()) return std::nullopt;
  std::uint32_t c = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
  for (std::size_t k = 1; k < length; ++k) {
    const unsigned char next = static_cast<unsigned char>(key[k]);
    if ((next >> 6) != 0x2) return std::nullopt;
    c = (c << 6) | (next & 0x3F);
  }
  return c;
}

std::string key_name(std::string_view key) {
  const std::optional<std::uint32_t> c = single_scalar(key);
  if (!c) return std::string(key);
  switch (*c) {
    case 3:
    case 13: return "Return";
    case 8:
    case 127: return "Backspace";
    case 9: return "Tab";
    case 27: return "Esc";
    case ' ': return "Space";
    case 0xF700: return "Up";
    case 0xF701: return "Down";
    case 0xF702: return "Left";
    case 0xF703: return "Right";
    case 0xF728: return "Del";
    case 0xF729: return "Home";
    case 0xF72B: return "End";
    case 0xF72C: return "PgUp";
    case 0xF72D: return "PgDown";
    default: break;
  }
  // 0xF704 is F1 and 0xF726 is F35; 0xF708 gives 4 + 1, so "F5".
  if (*c >= 0xF704 && *c <= 0xF726) return "F" + std::to_string(*c - 0xF704 + 1);
  if (*c < 0x80) return std::string(1, static_cast<char>(std::toupper(static_cast<int>(*c))));
  return std::string(key);
}

std::string lowered(std::string_view text) {
  std::string out(text);
  // The cast comes first because tolower is undefined for negative values, which the bytes of a
  // non-ASCII character can be where char is signed.
  for (char& ch : out) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return out;
}

std::string_view trimmed(std::string_view text) {
  auto blank = [](char ch) { return std::isspace(static_cast<unsigned char>(ch)) != 0; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

void walk(const std::vector<WexoShortcutMenuNode>& items, const std::string& prefix, std::vector<WexoShortcutRow>& rows) {
  for (const WexoShortcutMenuNode& item : items) {
    if (item.separator) continue;
    // The joined path becomes the prefix one level down: "Make" inside "Blend" is listed as "Blend
    // ▸ Make".
    const std::string name = prefix.empty() ? item.title : prefix + " ▸ " + item.title;
    if (!item.key.empty()) rows.push_back({platform::random_uuid_text(), shortcut_key_text(item.key, item.modifiers), name});
    if (item.has_submenu) walk(item.children, name, rows);
  }
}

}  // namespace

std::string shortcut_key_text(std::string_view key, unsigned modifiers) {
  if (key.empty()) return {};
  // "K" without the Shift bit and "k" with it both give "Shift+K"; or-ing the bit in keeps Shift
  // from appearing twice.
  if (const std::optional<std::uint32_t> c = single_scalar(key); c && *c < 0x80 && std::isupper(static_cast<int>(*c))) {
    modifiers |= kModifierShift;
  }
  // Qt's portable order: Meta (the Control key of the model), Ctrl (Command), Alt, Shift.
  std::string text;
  if (modifiers & kModifierControl) text += "Meta+";
  if (modifiers & kModifierCommand) text += "Ctrl+";
  if (modifiers & kModifierOption) text += "Alt+";
  if (modifiers & kModifierShift) text += "Shift+";
  return text + key_name(key);
}

std::vector<WexoShortcutGroup> shortcut_catalogue(const std::vector<WexoShortcutMenuNode>& menu_bar) {
  std::vector<WexoShortcutGroup> groups;
  for (const WexoShortcutMenuNode& top : menu_bar) {
    if (!top.has_submenu) continue;
    WexoShortcutGroup group{top.title, {}};
    // The empty prefix keeps the top-level title out of the row names, since the group already
    // carries it.
    walk(top.children, "", group.rows);
    if (!group.rows.empty()) groups.push_back(std::move(group));
  }
  return groups;
}

std::vector<WexoShortcutGroup> filter_shortcuts(const std::vector<WexoShortcutGroup>& groups, std::string_view query) {
  const std::string needle = lowered(trimmed(query));
  if (needle.empty()) return groups;
  std::vector<WexoShortcutGroup> kept;
  for (const WexoShortcutGroup& group : groups) {
    // A hit in the group title keeps every row of the group, whether or not the rows themselves
    // match.
    const bool title_matches = lowered(group.title).find(needle) != std::string::npos;
    WexoShortcutGroup left{group.title, {}};
    for (const WexoShortcutRow& row : group.rows) {
      if (title_matches || lowered(row.name).find(needle) != std::string::npos ||
          lowered(row.key).find(needle) != std::string::npos) {
        left.rows.push_back(row);
      }
    }
    if (!left.rows.empty()) kept.push_back(std::move(left));
  }
  return kept;
}

std::size_t shortcut_count(const std::vector<WexoShortcutGroup>& groups) {
  std::size_t n = 0;
  for (const WexoShortcutGroup& group : groups) n += group.rows.size();
  return n;
}

std::string no_shortcuts_text(std::string_view query) { return "No shortcuts match “" + std::string(query) + "”."; }

std::string shortcut_count_text(std::size_t count) { return std::to_string(count) + " shortcuts"; }

}  // namespace brenlow
