/*
 * Turns symbol names into icons by way of freedesktop icon names. A request first tries the few
 * symbols drawn by hand, then looks its name up in a fixed table and hands the result to the theme
 * search. That search goes from the toolkit's theme to a listing of the Adwaita folders, and at
 * each stage prefers a full-colour picture to a symbolic one. Symbolic and dark grey pictures are
 * wrapped by symbolic_icon, so they take their colour when painted. The folder listing and the
 * icons made from it are kept until the program ends, so theme files added later are not seen.
 */
#include "Brenlow/windowing/system_symbol_icons.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QStandardPaths>

#include <algorithm>
#include <map>

#include "Brenlow/windowing/symbolic_icons.h"

namespace brenlow {

namespace {

// Both views point at string literals, so they stay valid for the whole run and can be handed out
// without copying.
struct SymbolRow {
  std::string_view symbol;
  std::string_view icon;
};

// Names are matched whole and the first match wins. "link.badge.plus" stands here twice with the
// same icon, so a change to its later row alone would have no effect on the lookup. Several
// symbols may share one icon. For symbols that drawn_symbol_icon handles, such as "square.dashed",
// the row gives the name to callers who ask for names, while system_symbol_icon shows the drawn
// picture.
constexpr SymbolRow kSymbols[] = {
    {"gearshape", "preferences-system"},
    {"paintbrush", "preferences-desktop-theme"},
    {"macwindow.on.rectangle", "preferences-system-windows"},
    {"wrench.and.screwdriver", "applications-engineering"},
    {"sparkles", "starred"},
    {"paperplane.fill", "mail-send"},
    {"text.badge.plus", "insert-text"},
    {"checkmark", "object-select"},
    {"terminal", "utilities-terminal"},
    {"ladybug", "system-run"},
    {"bolt", "document-save"},
    {"puzzlepiece.extension", "application-x-addon"},
    {"xmark", "window-close"},
    {"line.3.horizontal", "open-menu"},
    {"exclamationmark.triangle", "dialog-warning"},
    {"exclamationmark.triangle.fill", "dialog-warning"},
    {"trash", "edit-delete"},
    {"divuz", "image-x-generic"},
    {"folder.badge.gearshape", "document-open"},
    {"square.and.arrow.up", "document-save-as"},
    {"doc.on.doc", "edit-copy"},
    {"doc.on.clipboard", "edit-paste"},
    {"delete.left", "edit-clear"},
    {"rotate.right", "object-rotate-right"},
    {"plus.magnifyingglass", "zoom-in"},
    {"minus.magnifyingglass", "zoom-out"},
    {"arrow.up.left.and.down.right.magnifyingglass", "zoom-fit-best"},
    {"arrow.uturn.backward", "edit-undo"},
    {"arrow.clockwise", "object-rotate-right"},
    {"arrow.counterclockwise", "object-rotate-left"},
    {"arrow.left.to.line", "go-first"},
    {"rotate.left", "object-rotate-left"},
    {"flip.horizontal", "object-flip-horizontal"},
    {"flip.vertical", "object-flip-vertical"},
    {"arrow.left.and.right.righttriangle.left.righttriangle.right", "object-flip-horizontal"},
    {"arrow.up.and.down.righttriangle.up.righttriangle.down", "object-flip-vertical"},
    {"xmark.circle", "window-close"},
    {"checkmark.circle", "object-select"},
    {"link", "insert-link"},
    {"link.badge.plus", "insert-link"},
    {"eyedropper", "color-select"},
    {"eyedropper.full", "color-select"},
    {"eyedropper.halffull", "color-select"},
    {"paintpalette", "applications-graphics"},
    {"plus.square", "list-add"},
    {"plus.square.on.square", "edit-copy"},
    {"info.circle", "document-properties"},
    {"arrow.up.left.and.arrow.down.right", "view-fullscreen"},
    {"arrow.triangle.2.circlepath", "view-refresh"},
    {"folder", "folder-open"},
    {"square.3.layers.3d.top.filled", "go-top"},
    {"arrow.up.square", "go-up"},
    {"arrow.down.square", "go-down"},
    {"square.3.layers.3d.bottom.filled", "go-bottom"},
    {"checkmark.rectangle", "edit-select-all"},
    {"clock.arrow.circlepath", "view-refresh"},
    {"camera.aperture", "camera-photo"},
    {"wand.and.stars", "starred"},
    {"eye", "view-reveal"},
    {"eye.slash", "view-conceal"},
    {"chevron.up", "pan-up"},
    {"chevron.down", "pan-down"},
    {"bold", "format-text-bold"},
    {"italic", "format-text-italic"},
    {"underline", "format-text-underline"},
    {"strikethrough", "format-text-strikethrough"},
    {"text.alignleft", "format-justify-left"},
    {"text.aligncenter", "format-justify-center"},
    {"text.alignright", "format-justify-right"},
    {"text.justify", "format-justify-fill"},
    {"increase.indent", "format-indent-more"},
    {"decrease.indent", "format-indent-less"},
    {"magnifyingglass", "edit-find"},
    {"paperclip", "mail-attachment"},
    {"film", "video-x-generic"},
    {"xmark.circle.fill", "window-close"},
    {"play.circle.fill", "media-playback-start"},
    {"doc.zipper", "package-x-generic"},
    {"doc", "text-x-generic"},
    {"arrow.uturn.left", "edit-undo"},
    {"tray.and.arrow.down", "folder-download"},
    {"bubble.left.and.exclamationmark.bubble.right.fill", "mail-message-new"},
    {"bubble.left.and.bubble.right", "system-users"},
    {"arrow.right.to.line", "go-jump"},
    {"pencil", "document-edit"},
    {"scope", "find-location"},
    {"square.and.pencil", "document-edit"},
    {"square.grid.2x2", "view-grid"},
    {"square.on.square.dashed", "edit-select-all"},
    // The menus' own symbols, by the nearest Adwaita icon.
    {"1.magnifyingglass", "zoom-original"},
    {"16.circle", "zoom-original"},
    {"8.circle", "zoom-original"},
    {"align.horizontal.left", "format-justify-left"},
    {"ant", "system-run"},
    {"app.badge", "application-x-executable"},
    {"aqi.high", "weather-fog"},
    {"aqi.low", "weather-few-clouds"},
    {"aqi.medium", "weather-overcast"},
    {"arrow.2.squarepath", "view-refresh"},
    {"arrow.down.doc", "document-open"},
    {"arrow.down.right.and.arrow.up.left", "window-minimize"},
    {"arrow.left.and.right.square", "object-flip-horizontal"},
    {"arrow.triangle.branch", "send-to"},
    {"arrow.triangle.merge", "insert-link"},
    {"arrow.up.and.down.and.arrow.left.and.right", "view-fullscreen"},
    {"arrow.up.and.down.text.horizontal", "format-text-direction"},
    {"arrow.up.doc", "document-send"},
    {"arrow.up.doc.on.clipboard", "edit-paste"},
    {"arrow.up.left.and.down.right.and.arrow.up.right.and.down.left", "view-fullscreen"},
    {"arrow.up.right", "go-jump"},
    {"arrow.uturn.forward", "edit-redo"},
    {"brain", "dialog-question"},
    {"camera.filters", "applications-graphics"},
    {"character", "accessories-character-map"},
    {"character.cursor.ibeam", "insert-text"},
    {"chart.bar", "view-list"},
    {"chart.bar.xaxis", "view-list-ordered"},
    {"checkerboard.rectangle", "view-grid"},
    {"checklist", "edit-select-all"},
    {"checklist.unchecked", "checkbox"},
    {"circle.grid.2x2", "preferences-color"},
    {"circle.grid.3x3", "view-app-grid"},
    {"circle.grid.3x3.fill", "view-app-grid"},
    {"circle.lefthalf.filled", "display-brightness"},
    {"circle.righthalf.filled", "display-brightness"},
    {"circle.square", "view-dual"},
    {"clipboard", "edit-paste"},
    {"clipboard.fill", "edit-paste"},
    {"cube.transparent", "insert-object"},
    {"curlybraces", "text-x-generic"},
    {"curlybraces.square", "utilities-terminal"},
    {"divuz.on.rectangle", "insert-image"},
    {"divuz.stack", "folder-pictures"},
    {"doc.badge.plus", "document-new"},
    {"doc.plaintext", "document-page-setup"},
    {"doc.text", "x-office-document"},
    {"doc.viewfinder", "zoom-fit-best"},
    {"eye.slash.fill", "view-conceal"},
    {"face.smiling", "face-smile"},
    {"filemenu.and.selection", "edit-select"},
    {"function", "accessories-calculator"},
    {"gauge", "power-profile-balanced"},
    {"gearshape.2", "preferences-other"},
    {"grid", "view-grid"},
    {"grid.circle", "view-grid"},
    {"hand.point.up.left", "input-touchpad"},
    {"hare", "power-profile-performance"},
    {"humidity", "weather-showers"},
    {"keyboard", "input-keyboard"},
    {"l.circle", "zoom-original"},
    {"lightbulb", "display-brightness"},
    {"lines.measurement.horizontal", "view-continuous"},
    {"lineweight", "format-justify-fill"},
    {"link.badge.plus", "insert-link"},
    {"lock", "changes-prevent"},
    {"lock.open", "changes-allow"},
    {"macwindow", "window-new"},
    {"macwindow.badge.plus", "window-new"},
    {"map", "mark-location"},
    {"mic", "audio-input-microphone"},
    {"minus.circle", "list-remove"},
    {"paperplane", "mail-send"},
    {"pencil.and.outline", "document-edit"},
    {"percent", "zoom-original"},
    {"person.2", "system-users"},
    {"person.and.background.dotted", "avatar-default"},
    {"plus", "list-add"},
    {"plus.circle", "list-add"},
    {"point.3.connected.trianglepath.dotted", "insert-link"},
    {"point.topleft.down.curvedto.point.bottomright.up", "document-edit"},
    {"power", "system-shutdown"},
    {"printer", "document-print"},
    {"printer.dotmatrix", "document-print-preview"},
    {"printer.dotmatrix.filled.and.paper", "document-print-preview"},
    {"questionmark.circle", "help-browser"},
    {"record.circle", "media-record"},
    {"rectangle.2.swap", "view-mirror"},
    {"rectangle.3.group", "view-dual"},
    {"rectangle.center.inset.filled", "window-restore"},
    {"rectangle.inset.filled", "view-fullscreen"},
    {"rectangle.roundedtop", "window-maximize"},
    {"rectangle.split.2x2", "view-grid"},
    {"rectangle.stack", "view-paged"},
    {"scale.3d", "zoom-fit-best"},
    {"scribble", "document-edit"},
    {"scribble.variable", "document-edit"},
    {"scroll", "text-x-script"},
    {"seal", "security-high"},
    {"shadow", "weather-overcast"},
    {"shippingbox", "package-x-generic"},
    {"slider.horizontal.3", "preferences-system"},
    {"smallcircle.filled.circle", "find-location"},
    {"sparkle.magnifyingglass", "edit-find"},
    {"speaker.wave.2", "audio-speakers"},
    {"speedometer", "power-profile-balanced"},
    {"square", "checkbox"},
    {"square.2.layers.3d.bottom.filled", "go-down"},
    {"square.2.layers.3d.top.filled", "go-up"},
    {"square.3.layers.3d", "view-paged"},
    {"square.and.arrow.down", "document-save"},
    {"square.and.arrow.down.on.square", "document-save-as"},
    {"square.and.arrow.up.circle", "document-send"},
    {"square.and.arrow.up.on.square", "document-send"},
    {"square.dashed", "selection-mode"},
    {"square.fill", "checkbox-checked"},
    {"square.grid.3x3", "view-app-grid"},
    {"square.on.circle", "view-dual"},
    {"square.on.square", "edit-copy"},
    {"square.on.square.intersection.dashed", "view-dual"},
    {"square.stack", "view-paged"},
    {"square.stack.3d.down.right", "window-minimize"},
    {"square.stack.3d.up", "view-paged"},
    {"square.text.square", "insert-text"},
    {"squareshape.split.2x2", "view-grid"},
    {"sun.min", "display-brightness"},
    {"swatchpalette", "preferences-color"},
    {"testtube.2", "applications-science"},
    {"text.badge.checkmark", "tools-check-spelling"},
    {"text.bubble", "chat-message-new"},
    {"text.word.spacing", "format-justify-fill"},
    {"textformat", "preferences-desktop-font"},
    {"textformat.abc", "format-text-plaintext"},
    {"textformat.abc.dottedunderline", "tools-check-spelling"},
    {"textformat.alt", "format-text-rich"},
    {"textformat.size", "preferences-desktop-font"},
    {"textformat.size.larger", "zoom-in"},
    {"textformat.size.smaller", "zoom-out"},
    {"theatermasks", "applications-games"},
    {"tornado", "weather-tornado"},
    {"tortoise", "power-profile-power-saver"},
    {"viewfinder", "zoom-fit-best"},
    {"wand.and.rays", "starred"},
    {"waveform.and.magnifyingglass", "system-search"},
    {"waveform.path", "view-continuous"},
    {"wineglass", "emoji-food"},
    // The tools' symbols, which menu rows share with the Tools palette (whose
    // cells show a tool's own glyph before its symbol).
    {"app", "checkbox"},
    {"arrow.left.and.right", "object-flip-horizontal"},
    {"arrow.triangle.swap", "media-playlist-repeat"},
    {"bandage", "emblem-ok"},
    {"bandage.fill", "emblem-default"},
    {"circle.dashed", "radio"},
    {"crop", "zoom-fit-best"},
    {"cursorarrow", "edit-select"},
    {"cursorarrow.and.square.on.square.dashed", "selection-mode"},
    {"drop", "weather-showers-scattered"},
    {"drop.fill", "weather-showers"},
    {"eraser", "edit-clear"},
    {"flame", "night-light"},
    {"hand.raised", "input-touchpad"},
    {"lasso", "selection-start"},
    {"level", "object-rotate-left"},
    {"line.diagonal", "list-remove"},
    {"oval", "radio"},
    {"paintbrush.pointed", "preferences-desktop-theme"},
    {"pencil.tip", "document-edit"},
    {"pentagon", "emblem-generic"},
    {"rectangle", "window-maximize"},
    {"rectangle.dashed", "selection-mode"},
    {"rhombus", "view-mirror"},
    {"ruler", "view-continuous"},
    {"scissors", "edit-cut"},
    {"signature", "accessories-text-editor"},
    {"star", "starred"},
    {"sun.max", "weather-clear"},
    {"text.justify.left", "format-justify-left"},
    {"triangle", "pan-up"},
};

}  // namespace

// Lists the table in its own order, repeated symbols included; a caller that builds a map from it
// must expect duplicate keys.
std::vector<std::pair<std::string_view, std::string_view>> system_symbol_rows() {
  std::vector<std::pair<std::string_view, std::string_view>> rows;
  for (const SymbolRow& row : kSymbols) rows.emplace_back(row.symbol, row.icon);
  return rows;
}

// Scans the table from the top, so "trash" gives "edit-delete". An unknown symbol gives an empty
// view, which freedesktop_icon answers with a null icon.
std::string_view freedesktop_icon_name(std::string_view system_symbol) {
  for (const SymbolRow& row : kSymbols) {
    if (row.symbol == system_symbol) return row.icon;
  }
  return {};
}

namespace {

// The Adwaita pictures by icon name: every size of one name in one icon,
// read from the theme's folders for menus when the toolkit's theme (Qt's
// "hicolor" where no desktop names one) has none.
const std::map<QString, QStringList>& adwaita_icon_files() {
  // Paths only: a picture is read when a menu asks for its name, so the
  // theme's thousands of files cost a listing, not their pixels.
  static const std::map<QString, QStringList> files = [] {
    // Built once, on the first call, and only read afterwards.
    std::map<QString, QStringList> found;
    // Every data folder that has the theme is taken, so pictures of one name from several places
    // end up in the same list.
    QStringList roots = QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, "icons/Adwaita",
                                                  QStandardPaths::LocateDirectory);
    // Covers an environment whose data paths don't lead to the theme. If this folder is missing
    // too, the iterator finds nothing and the map stays empty.
    if (roots.isEmpty()) roots << "/usr/share/icons/Adwaita";
    for (const QString& root : roots) {
      // The walk goes through all size and category folders, and only the file name is kept as the
      // key. This is how the different sizes of one icon come together.
      QDirIterator it(root, {"*.png"}, QDir::Files, QDirIterator::Subdirectories);
      while (it.hasNext()) {
        const QString file = it.next();
        QString name = QFileInfo(file).fileName();
        // Takes off ".png", then a remaining ".symbolic": "edit-cut-symbolic.symbolic.png" becomes
        // "edit-cut-symbolic", the very key that freedesktop_icon asks for. The lengths 4 and 9
        // count the dots and must change together with the suffixes.
        name.chop(4);
        if (name.endsWith(".symbolic")) name.chop(9);
        found[name].push_back(file);
      }
    }
    return found;
  }();
  return files;
}

// The icon of one theme name, made once; a null icon when the theme has none.
QIcon adwaita_icon(const QString& name) {
  // Misses are stored as null icons too, so an unknown name is searched for only once. The map has
  // no lock, so calls must stay on one thread, the GUI thread as for other pixmap work.
  static std::map<QString, QIcon> made;
  if (auto hit = made.find(name); hit != made.end()) return hit->second;
  QIcon icon;
  const std::map<QString, QStringList>& files = adwaita_icon_files();
  if (auto hit = files.find(name); hit != files.end())
    for (const QString& file : hit->second) icon.addFile(file);
  made.emplace(name, icon);
  return icon;
}

// Whether the picture is one grey, darker than mid-grey, over its covered
// pixels: a monochrome glyph meant for light backgrounds.
bool is_dark_grey_picture(const QIcon& icon) {
  // The format is not premultiplied, so a half-covered white edge pixel still reads as 255 and not
  // as 128, which would pass for grey. A null icon gives an image without rows and so the answer
  // false.
  const QImage picture = icon.pixmap(QSize(24, 24)).toImage().convertToFormat(QImage::Format_ARGB32);
  double covered = 0, lightness = 0;
  for (int y = 0; y < picture.height(); ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
    for (int x = 0; x < picture.width(); ++x) {
      const int alpha = qAlpha(row[x]);
      // Pixels under about a quarter of full alpha have no say in either test.
      if (alpha < 64) continue;
      const int r = qRed(row[x]), g = qGreen(row[x]), b = qBlue(row[x]);
      // The gap between the strongest and weakest channel measures how coloured a pixel is. A
      // pixel of (200, 170, 150) has a gap of 50 and settles the whole picture as coloured; (60,
      // 60, 70) has 10 and passes as grey.
      if (std::max({r, g, b}) - std::min({r, g, b}) > 40) return false;
      covered += alpha;
      // Weighted by alpha, so solid pixels count for more than soft edges. A pixel of (40, 50, 60)
      // adds its alpha times 150 / 765, about 0.2, well on the dark side of the 0.5 limit.
      lightness += alpha * (r + g + b) / (3.0 * 255);
    }
  }
  // A picture with no pixel covered enough is not called dark grey; the first test also keeps the
  // division from meeting zero.
  return covered > 0 && lightness / covered < 0.5;
}

}  // namespace

// Tries, in this order: the theme's full picture, the theme's symbolic one, Adwaita's full
// picture, Adwaita's symbolic one, and last a dark grey picture met on the way. Each step returns
// at once on success, so changing the order changes which icons appear. The result is null when
// all of them fail, and callers must allow for that.
QIcon freedesktop_icon(std::string_view icon_name) {
  if (icon_name.empty()) return {};
  // Without a desktop naming a theme, icons come from Adwaita, which ships
  // the symbolic variants only.
  static const bool fallback_set = [] {
    // A fallback theme that is already set is left alone. The static makes this run once, before
    // the first theme lookup below.
    if (QIcon::fallbackThemeName().isEmpty()) QIcon::setFallbackThemeName("Adwaita");
    return true;
  }();
  (void)fallback_set;
  // Two names the panels use that Adwaita spells its own way.
  static const std::map<std::string_view, std::string_view> adwaita_names = {
      {"contrast", "display-brightness"},
      {"color-picker", "color-select"},
  };
  // A string_view need not end in a null character, so its length is passed along.
  QString icon = QString::fromUtf8(icon_name.data(), static_cast<int>(icon_name.size()));
  // A dark grey picture (Adwaita's legacy text and window glyphs) vanishes
  // on a dark panel: the symbolic variant stands in, else it is inked as one.
  QIcon dark_grey;
  // Besides answering, this remembers the first dark grey picture it turns down. The theme is
  // asked before Adwaita, so the theme's picture is the one kept for the last resort.
  auto in_colour = [&dark_grey](const QIcon& full) {
    if (!is_dark_grey_picture(full)) return true;
    if (dark_grey.isNull()) dark_grey = full;
    return false;
  };
  // A theme icon without a single picture draws nothing; Adwaita's symbolic
  // pictures are named "*.symbolic.png", which the toolkit's loader misses.
  if (QIcon::hasThemeIcon(icon)) {
    // The sizes are checked first, so in_colour never has to judge a theme icon without pictures.
    if (QIcon full = QIcon::fromTheme(icon); !full.availableSizes().isEmpty() && in_colour(full)) return full;
  }
  // Reached when the full picture is missing, empty or dark grey. The wrapped icon then follows
  // the ink of the place it is painted on.
  if (QIcon themed = QIcon::fromTheme(icon + "-symbolic"); !themed.availableSizes().isEmpty())
    return symbolic_icon(themed);
  // The other spelling applies only from here on, after the theme was asked for the name as given.
  // For "contrast" the theme is asked for "contrast" and "contrast-symbolic", then the Adwaita
  // files for "display-brightness" and "display-brightness-symbolic".
  if (auto alias = adwaita_names.find(icon_name); alias != adwaita_names.end())
    icon = QString::fromUtf8(alias->second.data(), static_cast<int>(alias->second.size()));
  if (QIcon full = adwaita_icon(icon); !full.isNull() && in_colour(full)) return full;
  if (QIcon shape = adwaita_icon(icon + "-symbolic"); !shape.isNull()) return symbolic_icon(shape);
  // No symbolic variant turned up anywhere, so the dark grey picture itself serves as the shape.
  // Only its alpha is used, so its darkness no longer matters.
  if (!dark_grey.isNull()) return symbolic_icon(dark_grey);
  return {};
}

namespace {

// Symbols whose point Adwaita's pictures miss, drawn here in black on clear
// at 16 units and inked as the symbolic pictures are: the Curves dialog's
// curve tool; the grey and white point eyedroppers, which carry a half and a
// fully filled dot beside the black point's plain one; and the dashed square
// and rectangle, which Adwaita has only as its checked circle.
QIcon drawn_symbol_icon(std::string_view symbol) {
  // Exact names again; the plain "eyedropper" is not among them and goes through the table.
  const bool curve = symbol == "point.topleft.down.curvedto.point.bottomright.up";
  const bool half = symbol == "eyedropper.halffull", full = symbol == "eyedropper.full";
  const bool square = symbol == "square.dashed", rectangle = symbol == "rectangle.dashed";
  const bool blank = curve || square || rectangle;
  // A null icon tells system_symbol_icon to go on to the table.
  if (!blank && !half && !full) return {};
  // This dropper may already be a symbolic icon, inked in whatever colour applies at this moment.
  // That does no harm, as the finished picture is inked again from its alpha alone.
  const QIcon dropper = blank ? QIcon() : freedesktop_icon("color-select");
  if (!blank && dropper.isNull()) return {};
  QIcon drawn;
  // The same 16-unit drawing is made at three sizes, so larger requests need not enlarge the
  // smallest. At 32 the scale is 2, and the 1.5-unit pen draws 3 pixels wide.
  for (int side : {16, 32, 64}) {
    QPixmap picture = blank ? QPixmap(side, side) : dropper.pixmap(side, side);
    // A new QPixmap has undefined contents; without the fill, leftover alpha would show up as ink.
    // The dropper's picture must keep its contents and is not cleared.
    if (blank) picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(side / 16.0, side / 16.0);
    painter.setPen(QPen(Qt::black, 1.5));
    if (square || rectangle) {
      QPen dashes(Qt::black, 1.5, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
      // Dash lengths count in pen widths: 2 x 1.5 gives a dash of 3 units and 1.33 x 1.5 a gap of
      // about 2. The flat cap matters here, since a square or round one would lengthen each dash
      // into the gaps.
      dashes.setDashPattern({2, 1.33});
      painter.setPen(dashes);
      painter.setBrush(Qt::NoBrush);
      // Both shapes are centred on (8, 8). The pen reaches 0.75 beyond the outline, so the wider
      // one spans 0.75 to 15.25 and is not clipped at the edge.
      painter.drawRect(square ? QRectF(2.5, 2.5, 11, 11) : QRectF(1.5, 4, 13, 8));
    } else if (curve) {
      // An S-shaped curve from the upper left to the lower right: it leaves and arrives vertically
      // and passes through the centre (8, 8).
      QPainterPath path(QPointF(3, 3));
      path.cubicTo(3, 13, 13, 3, 13, 13);
      painter.drawPath(path);
      // The handles are 3-unit squares centred on the curve's two ends, (3, 3) and (13, 13);
      // moving an end means moving its square too.
      painter.fillRect(QRectF(1.5, 1.5, 3, 3), Qt::black);
      painter.fillRect(QRectF(11.5, 11.5, 3, 3), Qt::black);
    } else {
      // The dot sits in the empty corner, away from the dropper's tip.
      const QRectF dot(10.5, 10.5, 5, 5);
      painter.setPen(QPen(Qt::black, 1));
      painter.setBrush(Qt::NoBrush);
      // Pulled in by half the 1-unit pen, so the ring's outer edge falls on the 5-unit dot
      // rectangle.
      painter.drawEllipse(dot.adjusted(0.5, 0.5, -0.5, -0.5));
      if (full) {
        painter.setBrush(Qt::black);
        // The 1-unit pen is still set, so the disc grows by 0.5 on each side and ends at 16, the
        // edge of the drawing.
        painter.drawEllipse(dot);
      } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        // Qt counts pie angles in sixteenths of a degree, anticlockwise from three o'clock.
        // Starting at 90 degrees and sweeping 180 fills the left half. The pen is off so that only
        // the ring drawn before it outlines the right half.
        painter.drawPie(dot, 90 * 16, 180 * 16);
      }
    }
    // The painter must let go of the pixmap before the icon takes a share of it.
    painter.end();
    drawn.addPixmap(picture);
  }
  return symbolic_icon(drawn);
}

}  // namespace

// Drawn symbols come first because the table has rows for them as well, which would otherwise win
// with a less fitting picture. If a dropper variant can't be drawn for want of a base picture, the
// table gets its turn. An unknown symbol ends as a null icon.
QIcon system_symbol_icon(std::string_view system_symbol) {
  if (QIcon drawn = drawn_symbol_icon(system_symbol); !drawn.isNull()) return drawn;
  return freedesktop_icon(freedesktop_icon_name(system_symbol));
}

// Menus get exactly the icon that other callers get, so a change in the lookup above reaches them
// too.
QIcon menu_symbol_icon(std::string_view system_symbol) { return system_symbol_icon(system_symbol); }

}  // namespace brenlow
