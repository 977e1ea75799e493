#pragma once

// The Create Gradient Mesh dialog: rows and columns of mesh points (1 to
// 20 each at OK), the shading and its highlight in percent, seeded from the
// selection's fill colour, which it only shows. OK hands on the clamped
// counts, the appearance and the highlight as a fraction (0 to 1), for every
// appearance. WexoCreateGradientMeshDialogWidget shows it. Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace brenlow {

class WexoCreateGradientMeshDialog {
 public:
  enum class Appearance { flat, toCenter, toEdge };
  struct AppearanceRow {
    Appearance appearance;
    std::string_view raw;
    std::string_view title;
  };
  static const std::array<AppearanceRow, 3>& appearances();
  static constexpr std::int64_t kMinCount = 1, kMaxCount = 20;

  using OK = std::function<void(std::int64_t rows, std::int64_t cols, Appearance, double highlight)>;
  WexoCreateGradientMeshDialog(std::string seed, std::function<void()> onCancel, OK onOK)
      : seed_(std::move(seed)), on_cancel_(std::move(onCancel)), on_ok_(std::move(onOK)) {}

  const std::string& seed() const { return seed_; }
  std::int64_t rows() const { return rows_; }
  void setRows(std::int64_t rows) { rows_ = rows; }
  std::int64_t cols() const { return cols_; }
  void setCols(std::int64_t cols) { cols_ = cols; }
  Appearance appearance() const { return appearance_; }
  void setAppearance(Appearance appearance) { appearance_ = appearance; }
  // Percent.
  double highlight() const { return highlight_; }
  void setHighlight(double percent) { highlight_ = percent; }
  bool highlightFieldEnabled() const { return appearance_ != Appearance::flat; }

  static std::int64_t clampedCount(std::int64_t count);
  // 0 for 0 or less (and for a value that is no number), else at most 1.
  double highlightFraction() const;
  // The explanation under the rows, with the counts OK would hand on.
  std::string description() const;

  void ok() const;
  void cancel() const;

 private:
  std::string seed_;
  std::function<void()> on_cancel_;
  OK on_ok_;
  std::int64_t rows_ = 4, cols_ = 4;
  Appearance appearance_ = Appearance::toCenter;
  double highlight_ = 100;
};

}  // namespace brenlow
