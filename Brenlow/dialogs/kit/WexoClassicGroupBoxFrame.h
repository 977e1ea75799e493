#pragma once

// The outline of a classic group box, 1 point in the separator colour, with
// an optional gap in the top edge for the title the dialog places there.

#include <QWidget>

#include <optional>
#include <utility>

namespace brenlow {

class WexoClassicGroupBoxFrame : public QWidget {
 public:
  explicit WexoClassicGroupBoxFrame(std::optional<std::pair<double, double>> topGap = std::nullopt,
                                    QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::optional<std::pair<double, double>> top_gap_;
};

}  // namespace brenlow
