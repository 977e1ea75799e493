#pragma once

// The Send Feedback window: one report at a time from a composer of its own,
// under a heading, with one status sentence. It closes shortly after the
// report was delivered or queued and starts empty the next time it opens.
// Closing only hides it.

#include <QWidget>

#include <memory>

namespace brenlow {

class WexoFeedbackComposerVM;
class WexoFeedbackComposerView;
class WexoFeedbackWindowModel;

class WexoFeedbackWindow : public QWidget {
 public:
  static WexoFeedbackWindow& shared();
  ~WexoFeedbackWindow() override;

  // Resets a hidden window for a new report and brings it in.
  void show_feedback();
  WexoFeedbackWindowModel& model() const { return *model_; }
  WexoFeedbackComposerView* composer_view() const { return view_; }

 private:
  WexoFeedbackWindow();
  void fit_into_screen();

  std::unique_ptr<WexoFeedbackComposerVM> composer_;
  std::unique_ptr<WexoFeedbackWindowModel> model_;
  WexoFeedbackComposerView* view_ = nullptr;
  std::uint64_t observer_ = 0;
};

}  // namespace brenlow
