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
    {"terminal", "utilities-terminal"},
    {"ladybug", "tools-report-bug"},
    {"bolt", "document-save"},
    {"puzzlepiece.extension", "application-x-addon"},
    {"xmark", "window-close"},
    {"line.3.horizontal", "open-menu"},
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
  return QIcon::fromTheme(QString::fromUtf8(name.data(), static_cast<int>(name.size())));
}

}  // namespace brenlow
