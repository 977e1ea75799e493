#include "Brenlow/windowing/svg_pasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <utility>

#include "SkiaBridge/pasteboard_types.h"

namespace brenlow {

namespace {

QString mime(std::string_view pasteboard_type) {
  std::string_view type = skiabridge::mime_for_pasteboard_name(pasteboard_type);
  return QString::fromUtf8(type.data(), static_cast<int>(type.size()));
}

}  // namespace

std::optional<std::string> pasteboardSVGText() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
  if (!data) return std::nullopt;
  std::string own = data->data(mime("com.wexo.svg-elements")).toStdString();
  if (!own.empty()) return own;
  std::string image = data->data(mime("public.svg-image")).toStdString();
  if (image.find("<svg") != std::string::npos) return image;
  std::string text = data->text().toStdString();
  if (text.find("<svg") != std::string::npos) return text;
  return std::nullopt;
}

void writePasteboardSVG(const std::string& svg) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return;
  auto* data = new QMimeData();
  const QByteArray bytes = QByteArray::fromStdString(svg);
  data->setData(mime("com.wexo.svg-elements"), bytes);
  data->setData(mime("public.svg-image"), bytes);
  data->setText(QString::fromStdString(svg));
  clipboard->setMimeData(data);
}

}  // namespace brenlow
