#pragma once

// The Plug-ins pane's bundle lists: one view over a model of the rows, a
// delegate drawing each row's title, caption and path, and no widget per
// bundle, so a folder of hundreds of bundles opens as fast as a few.

#include <QAbstractListModel>
#include <QFont>
#include <QListView>
#include <QStyledItemDelegate>

#include "Brenlow/models/settings-panes/WexoOFXPluginsPaneModel.h"

namespace brenlow {

class OFXBundleListModel : public QAbstractListModel {
 public:
  enum Role { CaptionRole = Qt::UserRole + 1, PathRole, FailedRole };

  OFXBundleListModel(const WexoOFXPluginsPaneModel& pane, WexoOFXPluginsPaneModel::Bundles list,
                     QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  // The row's title, caption and path, one a line: what Copy puts on the
  // clipboard.
  QString rowText(int row) const;
  // Takes the pane's rows again after the plug-in list changed.
  void reload();

 private:
  const WexoOFXPluginsPaneModel& pane_;
  WexoOFXPluginsPaneModel::Bundles list_;
  // Taken when made or reloaded, so the view never sees the list change
  // under it.
  int count_;
};

// Title in medium weight (a failed bundle's in orange), the caption in small
// grey type wrapped to `captionLines` lines, the path in small monospaced
// type shortened in the middle. Every row is the same height.
class OFXBundleRowDelegate : public QStyledItemDelegate {
 public:
  OFXBundleRowDelegate(int captionLines, QObject* parent = nullptr);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  int caption_lines_;
  QFont mono_;
};

class OFXBundleListView : public QListView {
 public:
  // Shows up to this many rows before it scrolls.
  static constexpr int kShownRows = 8;

  OFXBundleListView(OFXBundleListModel* model, int captionLines, const QString& name, QWidget* parent = nullptr);

  OFXBundleListModel* bundles() const { return model_; }
  // Copies the current row's text; false when there is none.
  bool copyCurrentRow() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void fit_height();

  OFXBundleListModel* model_;
};

}  // namespace brenlow
