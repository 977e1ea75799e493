/*
 * Keeps the user's patterns in the defaults and carries them to the active document. A capture
 * becomes a pattern in definePattern, which publishes and saves it; load reads the list back at
 * construction. Applying splits by document: raster windows get a renderer callback built on
 * tileImage, vector windows get a JSON request on a later main-queue turn. A remote picture is
 * fetched first and then joins the same path as a data: URL. Work that comes back to the store
 * later checks the shared alive flag before touching it.
 */
#include "Brenlow/models/patterns/WexoUserPatternStore.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <system_error>
#include <utility>

#include "Brenlow/models/patterns/WexoPatternArtwork.h"
#include "packages/utilities/foundation/extensions.h"
#include "platform/log.h"
#include "platform/main_queue.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "platform/reference_scope.h"
#include "platform/user_defaults.h"
#include "platform/uuid.h"

namespace brenlow {

namespace {

using Json = nlohmann::json;

// Artwork past this is not drawn as a thumbnail: the grid draws every cell.
constexpr std::size_t kMaxThumbnailText = 8u << 20;
// A tile's text holds at most a fetched picture as a data: URL, whose
// decoder checks the pixel size before it decodes.
constexpr std::size_t kMaxTileText = (kMaxRemoteTileBytes + 2) / 3 * 4 + (std::size_t{1} << 20);
// The largest side tileImage draws; applyTo clamps to the same value, so a big pattern is scaled
// down rather than refused.
constexpr std::int64_t kMaxTileSide = 2048;

// Text of blanks alone gives an empty string, which definePattern takes as no name typed. For "
// Dots " first is 2 and last is 5, so 5 - 2 + 1 = 4 characters remain.
std::string trimmed(std::string_view text) {
  const char* blanks = " \t\n\r\f\v";
  const std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(blanks) - first + 1));
}

// A missing or non-numeric value counts as 0, so a capture without sides ends in the zero-size
// failure instead of an exception.
double numberOr(const Json& capture, const char* key) {
  const auto it = capture.find(key);
  return it != capture.end() && it->is_number() ? it->get<double>() : 0.0;
}

}  // namespace

std::string DefinePatternFailure::title() const {
  if (kind == DefinePatternFailureKind::noSelection)
    return utilities::localized("Select something to define a pattern from");
  return utilities::localized("This selection cannot become a pattern");
}

std::string DefinePatternFailure::message() const {
  switch (kind) {
    case DefinePatternFailureKind::noSelection:
      return utilities::localized("Select one or more objects on the canvas, then choose Edit ▸ Define Pattern…");
    case DefinePatternFailureKind::readBack:
      return utilities::localized(
          "The selected artwork could not be read back from the document. Try selecting the objects again, or group "
          "them and retry.");
    case DefinePatternFailureKind::unparsable:
      return utilities::localized(
          "The selected artwork could not be parsed as SVG. Try selecting the objects again, or group them and "
          "retry.");
    case DefinePatternFailureKind::zeroSize:
      return utilities::localized("The selected artwork has no measurable size, so there is no tile to repeat.");
    case DefinePatternFailureKind::refused:
      break;
  }
  // Only `refused` gets here, since the other kinds returned inside the switch.
  std::string text = utilities::localized(
      "A pattern tile is made of shapes: rectangles, ellipses, lines and paths (or a single placed image).");
  if (refused.empty())
    return text + utilities::localized(" This selection contains no drawable shape — an empty group cannot be tiled.");
  std::string names;
  // {"text", "use"} reads "<text>, <use>".
  for (const std::string& name : refused) names += (names.empty() ? "<" : ", <") + name + ">";
  return text + utilities::localized(" This selection only contains: ") + names +
         utilities::localized(". Convert it to shapes first (Object ▸ Expand, or Type ▸ Create Outlines for text).");
}

// An empty text tells presentFailure to send no error report; that is the case for an empty
// selection and for refused artwork, which are ordinary user situations.
std::string DefinePatternFailure::report() const {
  switch (kind) {
    case DefinePatternFailureKind::readBack:
      return "Define Pattern: the capture returned no artwork for a non-empty selection";
    case DefinePatternFailureKind::unparsable: return "Define Pattern: the captured artwork markup could not be parsed";
    case DefinePatternFailureKind::zeroSize: return "Define Pattern: the captured artwork has a zero-size bbox";
    default: return {};
  }
}

WexoUserPatternStore& WexoUserPatternStore::shared() {
  // Allocated once and never deleted, so its destructor does not run at exit and the alive flag of
  // this instance stays true.
  static WexoUserPatternStore* store =
      new WexoUserPatternStore(platform::UserDefaults::shared(), platform::application_support_dir() / "Patterns");
  return *store;
}

WexoUserPatternStore::WexoUserPatternStore(platform::UserDefaults& defaults, std::filesystem::path pattern_folder)
    : defaults_(defaults), pattern_folder_(std::move(pattern_folder)) {
  load();
}

// Replaces the published list with what the defaults hold. A null value means nothing is stored
// yet; any other value that is not an array is set aside whole as one unreadable item.
void WexoUserPatternStore::load() {
  const Json stored = defaults_.get_json(kUserPatternsKey);
  std::vector<WexoUserPattern> list;
  Json unreadable = Json::array();
  if (stored.is_array()) {
    // One bad pattern costs only itself; its bytes are kept aside.
    for (const Json& item : stored) {
      if (std::optional<WexoUserPattern> pattern = WexoUserPattern::fromJSON(item))
        list.push_back(std::move(*pattern));
      else
        unreadable.push_back(item);
    }
  } else if (!stored.is_null()) {
    unreadable.push_back(stored);
  }
  if (!unreadable.empty()) {
    // New unreadable items are appended to those kept earlier. This is stored before the main list
    // is rewritten, so an item is under its new key before it leaves the old one.
    Json kept = defaults_.get_json(kUnreadableUserPatternsKey);
    if (!kept.is_array()) kept = Json::array();
    for (Json& item : unreadable) kept.push_back(std::move(item));
    defaults_.set(kUnreadableUserPatternsKey, std::move(kept));
    platform::log(platform::LogLevel::Warn, "WexoUserPatterns",
                  std::to_string(unreadable.size()) + " stored pattern(s) could not be read; kept under " +
                      kUnreadableUserPatternsKey);
    // The readable ones are written back, so the warning is not repeated.
    Json array = Json::array();
    for (const WexoUserPattern& pattern : list) array.push_back(pattern.toJSON());
    defaults_.set(kUserPatternsKey, std::move(array));
  }
  // Moved only here, because the rewrite above still reads the list.
  patterns.set(std::move(list));
}

// Writes the whole list. Changing `patterns` does not store it, so each edit has to be followed by
// this call, as remove and definePattern do.
void WexoUserPatternStore::save() {
  Json array = Json::array();
  for (const WexoUserPattern& pattern : patterns()) array.push_back(pattern.toJSON());
  defaults_.set(kUserPatternsKey, std::move(array));
}

void WexoUserPatternStore::remove(const std::string& id_ref) {
  // A copy: the caller's id may live in the pattern being removed.
  const std::string id = id_ref;
  patterns.modify([&](std::vector<WexoUserPattern>& list) {
    std::erase_if(list, [&](const WexoUserPattern& p) { return p.id == id; });
  });
  // The thumbnail cache is keyed by id, so the entry has to go with the pattern. A caller still
  // holding the shared image keeps it alive.
  thumb_cache_.erase(id);
  save();
}

std::string WexoUserPatternStore::nextPatternName() const {
  std::set<std::string, std::less<>> names;
  for (const WexoUserPattern& p : patterns()) names.insert(p.name);
  // Starts at the count plus one and climbs past taken names. With "Pattern 1" and "Pattern 3"
  // left, it tries 3, finds it taken and returns "Pattern 4"; the gap at 2 is not reused. It ends
  // because the set of names is finite.
  for (std::size_t n = patterns().size() + 1;; ++n) {
    std::string candidate = "Pattern " + std::to_string(n);
    if (names.count(candidate) == 0) return candidate;
  }
}

std::shared_ptr<const WexoPatternImage> WexoUserPatternStore::thumbnail(const WexoUserPattern& pattern) {
  // The id alone decides a hit, so new markup under an old id would still show the old picture.
  // Failed renders are not cached and are tried again on the next call.
  if (auto it = thumb_cache_.find(pattern.id); it != thumb_cache_.end()) return it->second;
  // Written as !(w > 0) so that NaN is turned away along with zero and negative sides.
  if (!(pattern.w > 0) || !(pattern.h > 0) || pattern.markup.empty()) return nullptr;
  std::optional<WexoPatternImage> image = render_tile_svg(pattern.svgText("64", "64", "xMidYMid meet"), false, kMaxThumbnailText);
  if (!image) return nullptr;
  auto shared = std::make_shared<const WexoPatternImage>(std::move(*image));
  thumb_cache_[pattern.id] = shared;
  return shared;
}

// Draws an image pattern through its reference and any other pattern through its markup. None
// means bad sides, a picture that is out of reach or does not decode, or no artwork; applyTo uses
// that answer to decide whether to go on.
std::optional<WexoPatternImage> WexoUserPatternStore::tileImage(const WexoUserPattern& pattern, std::int64_t width,
                                                                 std::int64_t height) const {
  if (!(pattern.w > 0) || !(pattern.h > 0) || width < 1 || height < 1 || width > kMaxTileSide ||
      height > kMaxTileSide)
    return std::nullopt;
  // Element rows win: the reference counts only when there are none, the same rule applyRequest
  // follows.
  if (!pattern.imageHref.empty() && pattern.children.empty()) {
    const std::string_view href = pattern.imageHref;
    bool local = false;
    std::string reference(href);
    if (href.substr(0, 5) != "data:") {
      // Only a picture inside the pattern folder is read; https and every
      // other place are never fetched here.
      platform::ReferenceScope scope;
      // Folder and bound are both the pattern folder, so the reference is resolved against it and
      // held within it.
      scope.folder = pattern_folder_.string();
      scope.bound = scope.folder;
      const std::optional<std::filesystem::path> file = platform::reference_file(href, scope);
      std::error_code error;
      // The error_code overload reports a missing or unreadable path as false instead of throwing.
      if (!file || !std::filesystem::is_regular_file(*file, error)) return std::nullopt;
      reference = file->string();
      // Tells the renderer to take the reference as a file path; a data: URL leaves this false and
      // is decoded from its own text.
      local = true;
    }
    return render_image_tile(reference, width, height, local, kMaxTileText);
  }
  if (pattern.children.empty() || pattern.markup.empty()) return std::nullopt;
  return render_tile_svg(pattern.svgText(std::to_string(width), std::to_string(height), "none"), false,
                         kMaxThumbnailText);
}

// Builds one of two shapes: element rows with a cell size, or an image tile with its reference.
// The lower limits, 0.01 for cells and 1 for images, keep the sides above zero. With neither rows
// nor reference it would send empty children, which apply prevents through usable().
Json WexoUserPatternStore::applyRequest(const WexoUserPattern& pattern, const std::string& target) {
  Json request = {{"target", target}};
  if (pattern.imageHref.empty() || !pattern.children.empty()) {
    request["children"] = rowsToJSON(pattern.children);
    request["cellW"] = std::max(pattern.w, 0.01);
    request["cellH"] = std::max(pattern.h, 0.01);
    if (!pattern.defs.empty()) request["defs"] = pattern.defs;
  } else {
    request["tile"] = "image";
    request["href"] = pattern.imageHref;
    request["width"] = std::max(pattern.w, 1.0);
    request["height"] = std::max(pattern.h, 1.0);
  }
  return request;
}

void WexoUserPatternStore::apply(const WexoUserPattern& pattern, const std::string& target) {
  // Asked once, up front, so the rest of the call works on the same window.
  const std::optional<WexoPatternDocument> document = active_document ? active_document() : std::nullopt;
  if (!document || !pattern.usable()) return;
  if (pattern.children.empty() && isRemoteImageReference(pattern.imageHref)) {
    std::weak_ptr<bool> alive = alive_;
    // The picture goes to the window it was asked for, even when another one is in front by then.
    fetchImageTile(pattern.imageHref, http_start,
                   [this, alive, document = *document, pattern, target](std::optional<std::string> url) {
      // The weak pointer is gone once the store is, unless a queued Define Pattern still holds the
      // flag; then its false value says the same.
      const std::shared_ptr<bool> live = alive.lock();
      if (!live || !*live) return;
      if (!url) {
        if (beep) beep();
        return;
      }
      // Only this copy receives the data: URL. The stored pattern keeps its remote reference, so
      // each apply fetches again.
      WexoUserPattern fetched = pattern;
      fetched.imageHref = std::move(*url);
      applyTo(document, fetched, target);
    });
    return;
  }
  applyTo(*document, pattern, target);
}

void WexoUserPatternStore::applyTo(const WexoPatternDocument& document, const WexoUserPattern& pattern,
                                   const std::string& target) {
  if (document.is_raster) {
    // A side of 0.4 rounds to 0 and is lifted to 1; 3000 comes down to 2048.
    const double w = std::clamp(std::round(pattern.w), 1.0, double(kMaxTileSide));
    const double h = std::clamp(std::round(pattern.h), 1.0, double(kMaxTileSide));
    // A trial render whose picture is thrown away: a tile that cannot be drawn beeps here, before
    // the document is asked to change anything.
    if (!tileImage(pattern, std::int64_t(w), std::int64_t(h))) {
      if (beep) beep();
      return;
    }
    if (!document.fill_with_pattern_tile) return;
    const std::string name = pattern.name.empty() ? utilities::localized("Pattern") : pattern.name;
    // The document gets a renderer rather than pixels, so it can ask for the size it needs. The
    // callback holds its own copy of the pattern but also uses the store through `this`.
    document.fill_with_pattern_tile(
        [this, pattern](std::int64_t width, std::int64_t height) -> std::optional<std::string> {
          std::optional<WexoPatternImage> image = tileImage(pattern, width, height);
          if (!image) return std::nullopt;
          return std::string(image->rgba.begin(), image->rgba.end());
        },
        name, w, h);
    return;
  }
  if (!document.set_pattern_fill) return;
  // The request is built now and the hook is copied, so the later turn does not touch the store
  // and needs no alive check.
  platform::main_queue_post([send = document.set_pattern_fill, request = applyRequest(pattern, target)] {
    send(request);
  });
}

bool WexoUserPatternStore::validateDefinePattern(const std::optional<WexoPatternDocument>& document,
                                                 bool raster_row_enabled) {
  if (!document) return false;
  return document->is_raster ? raster_row_enabled : document->has_vector_selection;
}

void WexoUserPatternStore::x_define_pattern() {
  const std::optional<WexoPatternDocument> document = active_document ? active_document() : std::nullopt;
  // Raster comes first: those windows run their own command, and the vector capture below is not
  // used for them.
  if (document && document->is_raster) {
    if (document->define_raster_pattern) document->define_raster_pattern();
    return;
  }
  if (!document || !document->define_pattern) {
    presentFailure({DefinePatternFailureKind::noSelection, {}});
    return;
  }
  // The flag is shared by copy, so it can still be read after the store is destroyed. The
  // selection state is the one at the time of the command; it tells a failed capture of real
  // objects from an empty selection.
  platform::main_queue_post([this, alive = alive_, capture = document->define_pattern,
                             had_selection = document->has_vector_selection] {
    if (!*alive) return;
    const std::optional<Json> dictionary = capture();
    if (!dictionary || !dictionary->is_object()) {
      presentFailure({had_selection ? DefinePatternFailureKind::readBack : DefinePatternFailureKind::noSelection, {}});
      return;
    }
    definePattern(*dictionary);
  });
}

// Checks the artwork, then its size, then asks for a name, and only then adds the pattern. Each
// early return leaves the list and the defaults unchanged.
bool WexoUserPatternStore::definePattern(const Json& capture) {
  const auto markup = capture.find("markup");
  if (markup == capture.end() || !markup->is_string() || markup->get<std::string>().empty()) {
    presentFailure({DefinePatternFailureKind::readBack, {}});
    return false;
  }
  WexoUserPattern pattern;
  pattern.id = platform::random_uuid_text();
  std::transform(pattern.id.begin(), pattern.id.end(), pattern.id.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  pattern.markup = markup->get<std::string>();
  if (const auto defs = capture.find("defs"); defs != capture.end() && defs->is_string())
    pattern.defs = defs->get<std::string>();
  pattern.x = numberOr(capture, "x");
  pattern.y = numberOr(capture, "y");
  pattern.w = numberOr(capture, "w");
  pattern.h = numberOr(capture, "h");
  // The box corner is passed so that the rows come out relative to the tile origin, while `markup`
  // stays in document coordinates.
  const WexoPatternArtwork::Result read = WexoPatternArtwork::read(pattern.markup, pattern.x, pattern.y);
  // Only one of the two is filled, which keeps the header's rule that the reference is empty when
  // there are rows.
  if (!read.rows.empty())
    pattern.children = read.rows;
  else
    pattern.imageHref = read.imageHref;
  if (pattern.children.empty() && pattern.imageHref.empty()) {
    // Markup that parsed but held nothing usable names the refused elements; markup that did not
    // parse has none to name.
    presentFailure(read.parsed ? DefinePatternFailure{DefinePatternFailureKind::refused, read.refused}
                               : DefinePatternFailure{DefinePatternFailureKind::unparsable, {}});
    return false;
  }
  // A flat line still makes a tile: 100 × 0 becomes 100 × 100. With both sides zero neither line
  // applies, and the check below refuses it.
  if (pattern.w <= 0 && pattern.h > 0) pattern.w = pattern.h;
  if (pattern.h <= 0 && pattern.w > 0) pattern.h = pattern.w;
  if (!(pattern.w > 0) || !(pattern.h > 0)) {
    presentFailure({DefinePatternFailureKind::zeroSize, {}});
    return false;
  }
  const std::string offered = nextPatternName();
  // Without a naming dialog, or on Cancel, nothing is added and no failure is shown.
  if (!ask_name) return false;
  const std::optional<std::string> typed = ask_name(offered);
  if (!typed) return false;
  const std::string name = trimmed(*typed);
  // Blank input falls back to the offered name. A typed name may repeat an existing one, since
  // patterns are told apart by id.
  pattern.name = name.empty() ? offered : name;
  // The pattern is moved into the list, so the local one must not be read after this.
  patterns.modify([&](std::vector<WexoUserPattern>& list) { list.push_back(std::move(pattern)); });
  save();
  if (show_palette) show_palette();
  return true;
}

void WexoUserPatternStore::presentFailure(const DefinePatternFailure& failure) {
  if (beep) beep();
  // Reported only for kinds with a report text; the beep and the alert do not depend on it.
  if (const std::string report = failure.report(); !report.empty() && report_error)
    report_error("WexoUserPatternStore.x_define_pattern", "native-pattern", report);
  if (alert) alert(failure.title(), failure.message());
}

}  // namespace brenlow
