#pragma once

// The develop's Output ▸ Profile list: named entries whose path says what
// each one is — empty for no output conversion, "-" for a separator (never
// selected), "look:…" for a film look the develop applies, anything else an
// ICC profile file whose bytes the develop converts into and embeds. It
// keeps the selection with the loaded profile's bytes, a bad mark per entry
// whose profile failed to load the last time it was chosen, and the list as
// it opens over the panel: open, the row under the pointer, its scroll and
// its geometry. Main thread; the host fills it, the panel picks from it.

#include <QPointF>
#include <QRectF>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace brenlow {

struct HeskRawLayout;

// The largest ICC file read for the list.
inline constexpr std::size_t kHeskOutputProfileMaxBytes = std::size_t(64) << 20;

// The bytes of the ICC profile at `path` when the develop can take its
// numbers in it: an RGB profile of 132 bytes to 64 MiB that Little CMS
// links to sRGB, matrix-and-curves or lookup tables alike. Empty otherwise
// (missing, unreadable, oversized, short, damaged, another colour space).
std::vector<std::uint8_t> HeskLoadOutputProfile(const std::string& path);

// The film look of a list path: 1 "look:bw", 2 "look:kodak-portra-400",
// 3 "look:kodak-kodachrome-64", 4 "look:kodak-tri-x-400", else 0.
int HeskLookCodeForPath(const std::string& path);

class HeskOutputProfiles {
 public:
  static constexpr double kRowHeight = 24;
  static constexpr double kMaxListHeight = 300;
  static constexpr const char* kDefaultName = "sRGB (default)";

  // One entry, "sRGB (default)" with an empty path, selected.
  HeskOutputProfiles();

  // Whether the develop's Output section is bypassed now: a bypassed
  // section loads no profile. Unset: never.
  std::function<bool()> outputBypassed;
  // After every selection (the develop follows it).
  std::function<void()> onSelected;

  // The first min(names, paths) entries replace the list, all marks clear,
  // and the first entry with an empty path (else entry 0) is selected. Two
  // empty lists change nothing.
  void setColorProfileNames(const std::vector<std::string>& names, const std::vector<std::string>& paths);
  // Nothing for an index outside the list or a separator. Otherwise the
  // entry is selected; an ICC entry's profile is loaded unless the Output
  // section is bypassed, and one that fails leaves it selected, converting
  // nothing, with its bad mark set (a later success clears it).
  void selectProfileIndex(int index);
  // The first entry of exactly that name: true. An empty or unknown name
  // selects the fallback entry (as the list's replacement does): false.
  bool selectProfileNamed(const std::string& name);
  // The Output section's bypass changed: the selected entry is chosen
  // again, loading or dropping its profile.
  void followBypass();

  int count() const { return int(names_.size()); }
  int selectedIndex() const { return index_; }
  const std::vector<std::string>& names() const { return names_; }
  const std::vector<std::string>& paths() const { return paths_; }
  const std::vector<std::uint8_t>& badMarks() const { return bad_; }
  // The selected entry's path or name; empty outside the list.
  std::string selectedProfilePath() const;
  std::string selectedProfileName() const;
  // The loaded profile's bytes; empty for every entry that converts nothing.
  const std::vector<std::uint8_t>& selectedICC() const { return icc_; }
  bool convertsOutput() const { return !icc_.empty(); }
  // The selected entry's film look code (HeskLookCodeForPath).
  int selectedLook() const;
  // The entry's name, followed by "  (invalid)" when its mark is set;
  // "sRGB" outside the list.
  std::string profileDisplayNameAt(int index) const;

  // The open list over the panel: below the Output row's button, above it
  // when it does not fit, else pinned to the panel's bottom; 24 points a
  // row plus 8, at most 300. Empty without entries or without the row.
  QRectF profileDropdownRectForLayout(const HeskRawLayout& layout) const;
  double profileDropdownMaxScrollFor(const QRectF& list) const;
  // The entry under `p` inside `list` (right and bottom edges outside),
  // else -1.
  int profileIndexAtPoint(QPointF p, const QRectF& list) const;

  bool open() const { return open_; }
  int hover() const { return hover_; }
  double scroll() const { return scroll_; }
  // The row's button: opens the list with the selected entry under the
  // pointer and centred, or closes it.
  void toggleOpen(const HeskRawLayout& layout);
  // Closes an open list; whether it was open.
  bool closeDropdown();
  // Whether the row under the pointer changed.
  bool setHover(int row);
  // Scrolls an open list by `delta` points (positive shows earlier rows).
  void scrollBy(double delta, const QRectF& list);

 private:
  std::vector<std::string> names_, paths_;
  std::vector<std::uint8_t> bad_;
  int index_ = 0;
  std::vector<std::uint8_t> icc_;
  // Whether the Output section was bypassed at the last selection.
  bool loadedBypassed_ = false;
  bool open_ = false;
  int hover_ = -1;
  double scroll_ = 0;
};

}  // namespace brenlow
