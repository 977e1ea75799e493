/*
 * Keeps the list of output profiles, the current choice and the geometry of its dropdown. Names,
 * paths and bad marks are parallel vectors replaced together, so one index serves all three. Each
 * selection goes through selectProfileIndex(), which drops the old ICC bytes, loads new ones where
 * the path calls for it, and then notifies the host. The dropdown methods share one row layout: 24
 * points a row with 4 points of padding above and below.
 */
#include "Brenlow/camera-raw/HeskOutputProfiles.h"

#include <algorithm>
#include <cmath>

#include "Brenlow/camera-raw/HeskRawLayout.h"
#include "platform/atomic_file.h"
#include "raster-colour/rgb_profile_view.h"

namespace brenlow {

namespace {

// A full ICC header and its tag count.
constexpr std::size_t kMinProfileBytes = 132;

}  // namespace

std::vector<std::uint8_t> HeskLoadOutputProfile(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  if (path.empty() || !platform::read_file(path, &bytes, nullptr, kHeskOutputProfileMaxBytes) ||
      bytes.size() < kMinProfileBytes)
    return {};
  // The develop reads its numbers in the profile and converts them to sRGB.
  if (!photodoc::color::rgb_profile_links_to_srgb(bytes)) return {};
  return bytes;
}

// The code is the position in the array plus one, so reordering the entries would change the code
// for each look.
int HeskLookCodeForPath(const std::string& path) {
  static constexpr const char* kLooks[] = {"look:bw", "look:kodak-portra-400", "look:kodak-kodachrome-64",
                                           "look:kodak-tri-x-400"};
  for (int i = 0; i < 4; ++i)
    if (path == kLooks[i]) return i + 1;
  return 0;
}

HeskOutputProfiles::HeskOutputProfiles() : names_{kDefaultName}, paths_{""}, bad_{0} {}

void HeskOutputProfiles::setColorProfileNames(const std::vector<std::string>& names,
                                              const std::vector<std::string>& paths) {
  // Surplus entries are ignored: five names with three paths give three rows.
  const std::size_t m = std::min(names.size(), paths.size());
  if (m == 0) return;
  names_.assign(names.begin(), names.begin() + std::ptrdiff_t(m));
  paths_.assign(paths.begin(), paths.begin() + std::ptrdiff_t(m));
  bad_.assign(m, 0);
  // The rows of an older list mean nothing now.
  open_ = false;
  hover_ = -1;
  scroll_ = 0;
  const auto fallback = std::find(paths_.begin(), paths_.end(), std::string());
  selectProfileIndex(fallback == paths_.end() ? 0 : int(fallback - paths_.begin()));
}

void HeskOutputProfiles::selectProfileIndex(int i) {
  if (i < 0 || i >= count() || paths_[std::size_t(i)] == "-") return;
  index_ = i;
  // Cleared before the load, so a look, an empty path, a bypass or a failed load leaves no bytes
  // of the previous profile behind.
  icc_.clear();
  loadedBypassed_ = outputBypassed && outputBypassed();
  const std::string& path = paths_[std::size_t(i)];
  if (!path.empty() && path.rfind("look:", 0) != 0 && !loadedBypassed_) {
    icc_ = HeskLoadOutputProfile(path);
    // The mark changes only when a load was tried; selecting under bypass keeps the earlier one.
    bad_[std::size_t(i)] = icc_.empty() ? 1 : 0;
  }
  if (onSelected) onSelected();
}

bool HeskOutputProfiles::selectProfileNamed(const std::string& name) {
  if (!name.empty()) {
    const auto at = std::find(names_.begin(), names_.end(), name);
    if (at != names_.end()) {
      selectProfileIndex(int(at - names_.begin()));
      return true;
    }
  }
  const auto fallback = std::find(paths_.begin(), paths_.end(), std::string());
  selectProfileIndex(fallback == paths_.end() ? 0 : int(fallback - paths_.begin()));
  return false;
}

void HeskOutputProfiles::followBypass() {
  const bool bypassed = outputBypassed && outputBypassed();
  // Compares with the bypass state noted at the last selection, so repeated calls without a change
  // neither reload the file nor notify the host.
  if (bypassed != loadedBypassed_ && index_ >= 0 && index_ < count()) selectProfileIndex(index_);
}

std::string HeskOutputProfiles::selectedProfilePath() const {
  return index_ >= 0 && index_ < count() ? paths_[std::size_t(index_)] : std::string();
}

std::string HeskOutputProfiles::selectedProfileName() const {
  return index_ >= 0 && index_ < count() ? names_[std::size_t(index_)] : std::string();
}

int HeskOutputProfiles::selectedLook() const { return HeskLookCodeForPath(selectedProfilePath()); }

std::string HeskOutputProfiles::profileDisplayNameAt(int i) const {
  if (i < 0 || i >= count()) return "sRGB";
  return names_[std::size_t(i)] + (bad_[std::size_t(i)] ? "  (invalid)" : "");
}

QRectF HeskOutputProfiles::profileDropdownRectForLayout(const HeskRawLayout& L) const {
  const QRectF& R = L.profileButton;
  const QRectF& Q = L.panelRect;
  if (count() < 1 || !(R.left() < R.right()) || !(R.top() < R.bottom())) return {};
  // Five rows need 5 * 24 + 8 = 128 points; thirteen would need 320 and are held to 300, with the
  // rest reached by scrolling.
  const double h = std::min(count() * kRowHeight + 8, kMaxListHeight);
  double top = R.bottom() + 4, bottom = top + h;
  if (bottom > Q.bottom() - 8) {
    bottom = R.top() - 4;
    top = bottom - h;
    if (top < Q.top() + 8) {
      // Neither side of the button has room, so the list may cover it, and it shrinks if the panel
      // is shorter than the list plus its margins.
      top = std::max(Q.top() + 8, Q.bottom() - 8 - h);
      bottom = Q.bottom() - 8;
    }
  }
  return QRectF(QPointF(R.left(), top), QPointF(R.right(), bottom));
}

double HeskOutputProfiles::profileDropdownMaxScrollFor(const QRectF& list) const {
  // Twenty rows in a 300-point list can scroll 480 - 292 = 188 points.
  return std::max(count() * kRowHeight - (list.height() - 8), 0.0);
}

int HeskOutputProfiles::profileIndexAtPoint(QPointF p, const QRectF& D) const {
  if (!HeskRectContains(D, p)) return -1;
  // A pointer 30 points below the list's top with a scroll of 48 gives 30 - 4 + 48 = 74, which is
  // row 3.
  const double y = p.y() - (D.top() + 4) + scroll_;
  if (y < 0) return -1;
  const int row = int(std::floor(y / kRowHeight));
  return row < count() ? row : -1;
}

void HeskOutputProfiles::toggleOpen(const HeskRawLayout& layout) {
  open_ = !open_;
  if (!open_) {
    hover_ = -1;
    return;
  }
  hover_ = index_;
  const QRectF list = profileDropdownRectForLayout(layout);
  // Brings the selected row's top edge to the middle of the visible area: for row 10 in a
  // 300-point list, 240 - 146 = 94. The clamp keeps rows near either end from scrolling past the
  // list.
  scroll_ = std::clamp(index_ * kRowHeight - (list.height() - 8) / 2, 0.0, profileDropdownMaxScrollFor(list));
}

bool HeskOutputProfiles::closeDropdown() {
  if (!open_) return false;
  open_ = false;
  hover_ = -1;
  return true;
}

bool HeskOutputProfiles::setHover(int row) {
  if (row == hover_) return false;
  hover_ = row;
  return true;
}

void HeskOutputProfiles::scrollBy(double delta, const QRectF& list) {
  // A NaN would pass through the clamp and stay in scroll_ for good.
  if (!std::isfinite(delta)) return;
  scroll_ = std::clamp(scroll_ - delta, 0.0, profileDropdownMaxScrollFor(list));
}

}  // namespace brenlow
