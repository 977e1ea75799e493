/*
 * Feeds a document's tab strip and carries out what is done on it. Refresh requests from the tabs
 * notification, focus changes and the constructor meet in schedule_refresh(), and the refresh() it
 * posts turns the group's members into items for the bar. In the other direction the bar's
 * callbacks hand back a tab's identifier, which tab_document() resolves against the tabbable
 * documents. Callbacks that ask a question answer at once, while those that act on windows go
 * through the main queue.
 */
#include "Brenlow/doc-manager/WexoDocumentTabBarController.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <chrono>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowView.h"
#include "Brenlow/doc-manager/WexoDocTabGroup.h"
#include "Brenlow/doc-manager/WexoDocWindowController.h"
#include "Brenlow/doc-manager/WexoNewDocumentController.h"
#include "Brenlow/models/window-state/document_tab_titles.h"
#include "Brenlow/windowing/palette_host.h"
#include "Brenlow/views/WexoDocumentTabBarView.h"
#include "Brenlow/views/WexoDocumentTabItem.h"
#include "Brenlow/windowing/WexoAppActivation.h"
#include "platform/main_queue.h"

namespace brenlow {

namespace {

// Gives the write time as seconds since the system clock's epoch, or nothing when it can't be
// read, as for a missing file. A file written 10 s ago lies at -10 s from the file clock's now, so
// the result is the system's now minus 10 s.
std::optional<double> modification_seconds(const std::filesystem::path& file) {
  std::error_code error;
  const auto stamp = std::filesystem::last_write_time(file, error);
  if (error) return std::nullopt;
  // The file clock's epoch differs from the system clock's: carry the
  // distance from now across.
  const auto system = std::chrono::system_clock::now() +
                      std::chrono::duration_cast<std::chrono::system_clock::duration>(
                          stamp - std::filesystem::file_time_type::clock::now());
  return std::chrono::duration<double>(system.time_since_epoch()).count();
}

// Runs `work` with the document on a later turn, if it still names one.
void later(const std::string& identifier, void (*work)(Document*)) {
  // The closure copies the identifier, since the caller's string may be gone when it runs. `work`
  // is a plain function pointer, so a lambda passed for it can't capture.
  platform::main_queue_post([identifier, work] {
    if (Document* document = WexoDocumentTabBarController::tab_document(identifier)) work(document);
  });
}

}  // namespace

WexoDocumentTabBarController::WexoDocumentTabBarController(Document* owner, QWidget* parent)
    : QObject(parent), owner_(owner) {
  bar_ = new WexoDocumentTabBarView(parent);
  bar_->setObjectName("documentTabBar");
  bar_->setFixedHeight(static_cast<int>(WexoDocumentTabBarView::kBarHeight));
  // Background windows of a group can be reached from now on.
  WexoDocTabGroup::hides_background_tabs = true;
  // Callbacks and posted steps may run after the controller is gone; the guarded pointer then
  // reads null and they do nothing.
  QPointer<WexoDocumentTabBarController> self(this);
  WexoDocumentTabBarDelegate delegate;
  delegate.didSelectIdentifier = [self](const std::string& identifier) {
    if (!self) return;
    Document* document = tab_document(identifier);
    if (!document || document == self->owner_) return;
    QPointer<Document> target(document);
    platform::main_queue_post([self, target] {
      if (self && target) self->activate(target);
    });
  };
  delegate.didCloseIdentifier = [](const std::string& identifier) {
    Document* document = tab_document(identifier);
    // The window is checked now and fetched again on the later turn, as it may be gone by then.
    // close() still lets the window refuse.
    if (!document || !WexoDocTabGroup::main_window(document)) return;
    later(identifier, [](Document* d) {
      if (QWidget* window = WexoDocTabGroup::main_window(d)) window->close();
    });
  };
  delegate.didRequestNewDocument = [] {
    platform::main_queue_post([] {
      if (WexoNewDocumentController* documents = WexoNewDocumentController::shared()) documents->newDocument();
    });
  };
  delegate.fileURLForIdentifier = [](const std::string& identifier) {
    Document* document = tab_document(identifier);
    return document ? document->fileURL() : std::filesystem::path();
  };
  delegate.didTearOffIdentifier = [](const std::string& identifier, double x, double y) {
    const QPoint point(static_cast<int>(x), static_cast<int>(y));
    platform::main_queue_post([identifier, point] {
      if (Document* document = tab_document(identifier)) WexoDocTabGroup::tear_off_or_join(document, point);
    });
  };
  delegate.canMoveToNewWindowIdentifier = [](const std::string& identifier) {
    Document* document = tab_document(identifier);
    if (!document) return false;
    // A lone tab has no group to leave: one live document answers false, two answer true.
    WexoDocTabGroup::prune();
    std::shared_ptr<WexoDocTabGroup> group = WexoDocTabGroup::group_of(document);
    return group && group->live_documents().size() > 1;
  };
  delegate.moveToNewWindowIdentifier = [](const std::string& identifier) {
    later(identifier, [](Document* d) { WexoDocTabGroup::move_to_new_window(d); });
  };
  delegate.canConsolidateAll = [self] { return self && self->can_consolidate_all(); };
  delegate.consolidateAllToIdentifier = [](const std::string& identifier) {
    later(identifier, [](Document* d) { WexoDocTabGroup::consolidate_all(d); });
  };
  bar_->setDelegate(std::move(delegate));
  tabs_observer_ = platform::NotificationCenter::shared().add_observer("WexoDocumentTabsChanged", [self](const auto&) {
    if (self) self->schedule_refresh();
  });
  focus_connection_ = connect(qApp, &QGuiApplication::focusWindowChanged, this, [this] { schedule_refresh(); });
  schedule_refresh();
}

// Cut before the members are destroyed, so a focus change during teardown can't reach
// schedule_refresh().
WexoDocumentTabBarController::~WexoDocumentTabBarController() { disconnect(focus_connection_); }

Document* WexoDocumentTabBarController::owner() const { return owner_; }

std::string WexoDocumentTabBarController::tab_identifier(const Document* document) {
  return std::to_string(reinterpret_cast<std::uintptr_t>(document));
}

// Compares texts and never casts the identifier back to a pointer, so one that matches no tabbable
// document gives null instead of a dangling address.
Document* WexoDocumentTabBarController::tab_document(const std::string& identifier) {
  for (Document* document : WexoDocTabGroup::tabbable_documents()) {
    if (tab_identifier(document) == identifier) return document;
  }
  return nullptr;
}

void WexoDocumentTabBarController::schedule_refresh() {
  // Three calls before the queue runs post a single step, so the strip is rebuilt once.
  if (refresh_scheduled_) return;
  refresh_scheduled_ = true;
  QPointer<WexoDocumentTabBarController> self(this);
  platform::main_queue_post([self] {
    if (!self) return;
    // Cleared before refresh(), so a change raised while the items are built posts another refresh
    // instead of being dropped.
    self->refresh_scheduled_ = false;
    self->refresh();
  });
}

void WexoDocumentTabBarController::refresh() {
  if (!owner_) return;
  ++refresh_count_;
  std::vector<WexoDocumentTabItem> items;
  for (Document* document : WexoDocTabGroup::members(owner_)) {
    if (document && document->windowController()) items.push_back(make_item(document));
  }
  bar_->setItems(std::move(items));
}

WexoDocumentTabItem WexoDocumentTabBarController::make_item(Document* document) const {
  WexoDocumentTabItem item;
  item.identifier = tab_identifier(document);
  item.title = document_tab_title(document->displayName(), document->fileURL());
  // The detail is worked out against item.title, so the title must be set before this.
  if (document->doc_gui) {
    item.detailSteps =
        document_tab_detail_steps(item.title, document->session()->view().document_title_detail(item.title, 0, true));
  }
  if (!document->fileURL().empty()) {
    item.fileURL = document->fileURL();
    item.fileModified = modification_seconds(document->fileURL());
  }
  item.edited = document->isDocumentEdited();
  item.selected = document == owner_;
  return item;
}

// With a group, true when some tabbable document is outside it: of A, B and C, a group holding A
// and B leaves C, so true, and one holding all three gives false. Without a group, two tabbable
// documents are enough.
bool WexoDocumentTabBarController::can_consolidate_all() const {
  if (!owner_) return false;
  WexoDocTabGroup::prune();
  const std::vector<Document*> all = WexoDocTabGroup::tabbable_documents();
  if (std::shared_ptr<WexoDocTabGroup> group = WexoDocTabGroup::group_of(owner_)) {
    const std::vector<Document*> held = group->live_documents();
    return std::any_of(all.begin(), all.end(),
                       [&held](Document* d) { return std::find(held.begin(), held.end(), d) == held.end(); });
  }
  return all.size() > 1;
}

void WexoDocumentTabBarController::activate(Document* document) {
  WexoAppActivation::activate(WexoDocTabGroup::main_window(document));
  WexoDocTabGroup::bring_to_front(document, true);
  if (document->doc_gui) WexoPaletteHost::shared().setActiveDoc(document->doc_gui);
}

}  // namespace brenlow
