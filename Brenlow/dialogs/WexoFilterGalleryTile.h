#pragma once

// One filter of the Filter Gallery's grid: an 84 × 64 box with the filter's
// thumbnail fitted inside (a small spinner until it arrives) over the
// filter's title. Clicking adds the filter to the chain.

#include <QAbstractButton>
#include <QImage>
#include <QTimer>

#include <string>

namespace brenlow {

class WexoFilterGalleryTile : public QAbstractButton {
 public:
  static constexpr int kWidth = 84;
  static constexpr int kBoxHeight = 64;

  WexoFilterGalleryTile(std::string filterId, const std::string& title, QWidget* parent = nullptr);

  const std::string& filterId() const { return filterId_; }
  void setThumbnail(const QImage& image);
  bool hasThumbnail() const { return !thumbnail_.isNull(); }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::string filterId_;
  QImage thumbnail_;
  QTimer spinner_;
  int spinnerStep_ = 0;
};

}  // namespace brenlow
