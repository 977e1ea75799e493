#include "Brenlow/windowing/system_symbol_icons.h"

namespace brenlow {

namespace {

struct SymbolRow {
  std::string_view symbol;
  std::string_view icon;
};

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
    {"ladybug", "tools-report-bug"},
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
    {"xmark.circle", "dialog-cancel"},
    {"checkmark.circle", "dialog-ok"},
    {"link", "insert-link"},
    {"link.badge.plus", "insert-link"},
    {"eyedropper", "color-select"},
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
    {"xmark.circle.fill", "dialog-cancel"},
    {"play.circle.fill", "media-playback-start"},
    {"doc.zipper", "package-x-generic"},
    {"doc", "text-x-generic"},
    {"arrow.uturn.left", "edit-undo"},
    {"tray.and.arrow.down", "mail-inbox"},
    {"bubble.left.and.exclamationmark.bubble.right.fill", "mail-message-new"},
    {"bubble.left.and.bubble.right", "system-users"},
    {"arrow.right.to.line", "go-jump"},
    {"pencil", "document-edit"},
    {"scope", "find-location"},
    {"square.and.pencil", "document-edit"},
    {"square.grid.2x2", "view-grid"},
    {"square.on.square.dashed", "edit-select-all"},
};

}  // namespace

std::string_view freedesktop_icon_name(std::string_view system_symbol) {
  for (const SymbolRow& row : kSymbols) {
    if (row.symbol == system_symbol) return row.icon;
  }
  return {};
}

QIcon system_symbol_icon(std::string_view system_symbol) {
  const std::string_view name = freedesktop_icon_name(system_symbol);
  if (name.empty()) return {};
  // Without a desktop naming a theme, icons come from Adwaita, which ships
  // the symbolic variants only.
  static const bool fallback_set = [] {
    if (QIcon::fallbackThemeName().isEmpty()) QIcon::setFallbackThemeName("Adwaita");
    return true;
  }();
  (void)fallback_set;
  const QString icon = QString::fromUtf8(name.data(), static_cast<int>(name.size()));
  if (QIcon::hasThemeIcon(icon)) return QIcon::fromTheme(icon);
  return QIcon::fromTheme(icon + "-symbolic");
}

}  // namespace brenlow
