#pragma once

// The Gradient palette's mesh controls: the Rows and Cols steppers and the
// grid of corner cells, one row of cells per row of corner colours, each
// row as long as the first, centred in a strip that scrolls sideways when
// wide. They show the model's grid and report steps and clicks; they keep
// no state of their own. Main thread only.

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QAbstractButton;
class QScrollArea;
class QSpinBox;
class QVBoxLayout;

namespace brenlow {

class WexoGradientMeshControls : public QWidget {
 public:
  // The steppers step within 1…12; a larger grid read from a document
  // still shows its own numbers.
  static constexpr int kStepperMax = 12;

  explicit WexoGradientMeshControls(QWidget* parent = nullptr);

  // Shows the grid without reporting a step.
  void show(int rows, int cols, const std::vector<std::vector<std::string>>& colors);
  // Told with the new rows and columns after a stepper moved.
  std::function<void(int rows, int cols)> onSizeStepped;
  std::function<void(int row, int col)> onCornerClicked;

  QSpinBox& rowsStepper() const { return *rows_; }
  QSpinBox& colsStepper() const { return *cols_; }
  // Null outside the grid.
  QAbstractButton* cell(int row, int col) const;
  int cellRows() const { return static_cast<int>(cells_.size()); }

 private:
  QSpinBox* rows_ = nullptr;
  QSpinBox* cols_ = nullptr;
  QScrollArea* strip_ = nullptr;
  QWidget* grid_ = nullptr;
  QVBoxLayout* gridRows_ = nullptr;
  std::vector<std::vector<QAbstractButton*>> cells_;
};

}  // namespace brenlow
