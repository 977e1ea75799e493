/*
 * Connects the pasteboard interface to Qt's clipboard. publish wraps an item in a mime object that
 * lists the item's types at once but encodes their bytes in retrieveData, while types and data
 * read whatever the clipboard holds, from this application or another. Without a clipboard, reads
 * come back empty and publish does nothing.
 */
#include "Brenlow/windowing/WexoSystemPasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QStringList>

namespace brenlow {

namespace {

// Types are encoded by the item when Qt asks on a reader's behalf.
class WexoPasteboardMimeData : public QMimeData {
 public:
  // Needs a non-null item, which publish checks; the list of formats is taken once here and
  // answers all later format queries.
  explicit WexoPasteboardMimeData(std::shared_ptr<const skiabridge::WexoPasteboardItem> item)
      : item_(std::move(item)) {
    for (const std::string& type : item_->mimeTypes()) formats_ << QString::fromStdString(type);
  }
  QStringList formats() const override { return formats_; }
  bool hasFormat(const QString& mime) const override { return formats_.contains(mime); }

 protected:
  // Hands out raw bytes whatever `type` asks for; a format not listed goes to the base class.
  QVariant retrieveData(const QString& mime, QMetaType type) const override {
    if (!formats_.contains(mime)) return QMimeData::retrieveData(mime, type);
    return QByteArray::fromStdString(item_->encode(mime.toStdString()));
  }

 private:
  // Shared, so the item outlives its publisher for as long as the clipboard keeps this object.
  std::shared_ptr<const skiabridge::WexoPasteboardItem> item_;
  QStringList formats_;
};

}  // namespace

WexoSystemPasteboard::WexoSystemPasteboard() {
  if (QClipboard* clipboard = QGuiApplication::clipboard()) {
    connect(clipboard, &QClipboard::dataChanged, this, [this] { ++changes_; });
  }
}

std::vector<std::string> WexoSystemPasteboard::types() const {
  std::vector<std::string> out;
  QClipboard* clipboard = QGuiApplication::clipboard();
  const QMimeData* data = clipboard ? clipboard->mimeData(QClipboard::Clipboard) : nullptr;
  if (!data) return out;
  for (const QString& format : data->formats()) out.push_back(format.toStdString());
  return out;
}

std::optional<std::string> WexoSystemPasteboard::data(const std::string& mime) const {
  QClipboard* clipboard = QGuiApplication::clipboard();
  const QMimeData* data = clipboard ? clipboard->mimeData(QClipboard::Clipboard) : nullptr;
  const QString format = QString::fromStdString(mime);
  // An absent format gives nullopt, whereas a present one without bytes gives an empty string.
  if (!data || !data->hasFormat(format)) return std::nullopt;
  return data->data(format).toStdString();
}

void WexoSystemPasteboard::publish(std::shared_ptr<const skiabridge::WexoPasteboardItem> item) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard || !item) return;
  // The clipboard takes ownership of the mime object and deletes it.
  clipboard->setMimeData(new WexoPasteboardMimeData(std::move(item)), QClipboard::Clipboard);
}

}  // namespace brenlow
