// The OpenFX store window end to end: the published catalogue from a local
// server (signed with a key made for the run), the licence sheet, an install
// from a zip that `zip -r` made, and the uninstall into the desktop's Trash
// as trash-cli's `trash-list` sees it.
#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <fstream>

#include <nlohmann/json.hpp>

#include "Brenlow/dialogs/WexoOFXLicenceSheet.h"
#include "Brenlow/dialogs/WexoOFXStoreWindow.h"
#include "Brenlow/models/ofx/WexoOFXCatalogStore.h"
#include "Brenlow/models/ofx/WexoOFXLicences.h"
#include "Brenlow/models/ofx/WexoOFXMenuPlugins.h"
#include "Brenlow/models/ofx/WexoOFXStoreModel.h"
#include "Brenlow/tests/qt_test_app.h"
#include "platform/atomic_file.h"
#include "platform/base64.h"
#include "platform/user_defaults.h"
#include "testing/loopback_http_server.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using korvi::testing::LoopbackHttpServer;

// Serves a catalogue, its signature and a zip from a loopback server, points the shared user
// defaults at that address and at the run's public key, then clicks through the store window while
// pumping events until the models settle. Order matters: the catalogue contains the server's
// address, the signature covers the finished catalogue bytes, and both must exist before the
// window is shown. Window, stores and defaults are shared by the whole process, so the tests
// remove the settings they make. Key and signature are handed over as base64 of their raw bytes.
std::string raw_base64(const unsigned char* bytes, std::size_t n) {
  return platform::base64_encode(std::string_view(reinterpret_cast<const char*>(bytes), n));
}

}  // namespace

TEST(OfxStoreWindow, installs_from_the_signed_published_catalogue_after_the_licence_and_uninstalls_to_the_trash) {
  if (!korvi::testing::program_on_path("zip") || !korvi::testing::program_on_path("sha256sum")) GTEST_SKIP() << "zip missing";
  ensure_qt_test_application();
  korvi::testing::TempDir dir;
  // The bundle lies one folder down, under release, so the install has to find it inside the
  // archive and place it without that folder.
  const fs::path bundle = dir / "release/Store.ofx.bundle/Contents/Linux-x86-64/Store.ofx";
  fs::create_directories(bundle.parent_path());
  std::ofstream(bundle) << "plug-in";
  const fs::path zip = dir / "store.zip";
  // The two paths arrive as $0 and $1 rather than inside the script, so spaces in them do no harm.
  // The cd makes the archive's names start at release.
  ASSERT_TRUE(korvi::testing::run_program({"sh", "-c", "cd \"$0\" && zip -qr \"$1\" release", dir.path().string(), zip.string()}));
  std::string digest_line, asset;
  // sha256sum prints 64 hex digits followed by the file name; the catalogue takes just those first
  // 64 characters.
  ASSERT_TRUE(korvi::testing::run_program_output({"sha256sum", zip.string()}, &digest_line));
  ASSERT_TRUE(platform::read_file(zip, &asset));

  EVP_PKEY* key = nullptr;
  EVP_PKEY_CTX* kctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
  EVP_PKEY_keygen_init(kctx);
  EVP_PKEY_keygen(kctx, &key);
  EVP_PKEY_CTX_free(kctx);
  // A raw Ed25519 public key is 32 bytes long, and a signature 64.
  unsigned char pub[32];
  std::size_t pub_length = sizeof pub;
  EVP_PKEY_get_raw_public_key(key, pub, &pub_length);

  std::string catalogue, signature;
  // The handler captures the strings by reference, so the server can start while they are still
  // empty. It has to, because the catalogue needs base_url().
  LoopbackHttpServer server([&](const LoopbackHttpServer::Request& r) {
    if (r.path == "/ofx-catalog.json") return LoopbackHttpServer::Answer(200, catalogue);
    if (r.path == "/ofx-catalog.json.sig") return LoopbackHttpServer::Answer(200, signature);
    if (r.path == "/store.zip") return LoopbackHttpServer::Answer(200, asset);
    return LoopbackHttpServer::Answer(404);
  });
  catalogue = nlohmann::json{{"formatVersion", 1},
                             {"plugins",
                              {{{"id", "store"},
                                {"name", "Store Test"},
                                {"summary", "A plug-in for the store's test"},
                                {"licence", "LGPL-2.1"},
                                {"sourceURL", "https://example.org/store"},
                                {"licenceURL", "not an address"},
                                {"version", "1.0"},
                                {"assetURL", server.base_url() + "/store.zip"},
                                {"sha256", digest_line.substr(0, 64)},
                                {"bundleNames", {"Store.ofx.bundle"}}}}}}
                  .dump();
  auto& defaults = platform::UserDefaults::shared();
  defaults.set("WexoOFXCatalogURL", server.base_url() + "/ofx-catalog.json");
  defaults.set("WexoOFXCatalogKey", raw_base64(pub, pub_length));
  // A licence accepted in an earlier run could keep the sheet from appearing, and the test waits
  // for it.
  defaults.remove(WexoOFXLicences::kAcceptedKey);
  {
    unsigned char sig[64];
    std::size_t n = sizeof sig;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    // Ed25519 hashes internally, so the digest argument stays null and the whole message is signed
    // in one call.
    EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key);
    EVP_DigestSign(ctx, sig, &n, reinterpret_cast<const unsigned char*>(catalogue.data()), catalogue.size());
    EVP_MD_CTX_free(ctx);
    signature = raw_base64(sig, n);
  }
  EVP_PKEY_free(key);

  WexoOFXStoreWindow& window = WexoOFXStoreWindow::shared();
  WexoOFXCatalogStore& store = WexoOFXCatalogStore::shared();
  window.show_store();
  EXPECT_TRUE(window.isVisible());
  // Refreshing runs in the background, so the wait asks for a finished refresh that also brought
  // entries.
  ASSERT_TRUE(run_events_until([&] { return !store.refreshing() && !store.entries().empty(); }, 10s))
      << store.remoteNote().value_or("");
  // Shows that the entries came from the local server and not from another source.
  EXPECT_EQ(store.origin().remote, server.base_url() + "/ofx-catalog.json");
  window.rebuild();
  QPushButton* install = window.command_button("store");
  ASSERT_TRUE(install);
  EXPECT_EQ(install->text(), "Install");
  install->click();
  ASSERT_TRUE(run_events_until([&] { return window.licence_sheet() && window.licence_sheet()->isVisible(); }, 5s));
  // The LGPL summary, and no link for an address that is none.
  bool lgpl = false, full_licence = false;
  for (QLabel* label : window.licence_sheet()->findChildren<QLabel*>())
    lgpl = lgpl || label->text().startsWith("GNU Lesser General Public License.");
  for (QPushButton* button : window.licence_sheet()->findChildren<QPushButton*>())
    full_licence = full_licence || button->text() == "Full Licence";
  EXPECT_TRUE(lgpl);
  EXPECT_FALSE(full_licence);
  // Agreeing is what lets the install go ahead; the click on Install only brought up the sheet.
  window.licence_sheet()->agree_button()->click();

  WexoOFXStoreModel& model = WexoOFXStoreModel::shared();
  // An empty busy list could also mean that nothing has started, so a record must exist as well.
  // On a timeout the model's failure text is printed.
  ASSERT_TRUE(run_events_until([&] { return model.busy().empty() && !model.records().empty(); }, 20s))
      << (model.failure().count("store") ? model.failure().at("store") : "");
  // Installs go to the last of the plug-in folders.
  const fs::path placed = ofxPluginFolders().back() / "Store.ofx.bundle";
  EXPECT_TRUE(fs::exists(placed / "Contents/Linux-x86-64/Store.ofx"));
  window.rebuild();
  ASSERT_TRUE(window.command_button("store"));
  EXPECT_EQ(window.command_button("store")->text(), "Uninstall");

  window.command_button("store")->click();
  // Checked without pumping events: the uninstall has to be complete when the click returns.
  EXPECT_FALSE(fs::exists(placed));
  EXPECT_TRUE(model.records().empty());
  // A note under the plug-in's id means the uninstall went through; otherwise the failure text is
  // reported.
  if (model.note().count("store")) {
    // rfind with position 0 tests for a prefix, so the note may go on after this sentence.
    EXPECT_EQ(model.note().at("store").rfind("Moved to the Trash.", 0), 0u);
    // trash-cli is optional: without it the listing isn't checked, but the test still runs.
    if (korvi::testing::program_on_path("trash-list")) {
      std::string listing;
      ASSERT_TRUE(korvi::testing::run_program_output({"trash-list"}, &listing));
      EXPECT_NE(listing.find(placed.string()), std::string::npos) << listing;
    }
  } else {
    ADD_FAILURE() << model.failure().at("store");
  }
  window.close();
  EXPECT_FALSE(window.isVisible());
  WexoOFXMenuPlugins::shared().finishBackgroundWork();
  defaults.remove("WexoOFXCatalogURL");
  defaults.remove("WexoOFXCatalogKey");
  defaults.remove(WexoOFXLicences::kAcceptedKey);
}

// The catalogue Korvi ships lists no plug-in yet: a valid catalogue that
// lists nothing says so, above the installed bundles, and asks for no report.
TEST(OfxStoreWindow, the_shipped_catalogue_listing_nothing_says_so_and_asks_for_no_report) {
  ensure_qt_test_application();
  auto& defaults = platform::UserDefaults::shared();
  defaults.set("WexoOFXCatalogURL", "");
  WexoOFXStoreWindow& window = WexoOFXStoreWindow::shared();
  WexoOFXCatalogStore& store = WexoOFXCatalogStore::shared();
  window.show_store();
  // Loads the shipped catalogue into the shared store, which may still hold entries from the test
  // before.
  store.loadShipped();
  ASSERT_TRUE(store.entries().empty());
  window.rebuild();
  std::vector<std::string> texts;
  // Searches texts by reference, so each call sees the labels gathered in the latest pass.
  auto shown = [&](const std::string& text) { return std::find(texts.begin(), texts.end(), text) != texts.end(); };
  // New rows show on a later pass of the event loop.
  run_events_until(
      [&] {
        // Collected afresh on each pass, or labels from an earlier state of the window would still
        // count as shown.
        texts.clear();
        for (QLabel* label : window.findChildren<QLabel*>())
          if (label->isVisibleTo(&window)) texts.push_back(label->text().toStdString());
        return shown("The catalogue lists no plug-ins.") && shown("Installed on this computer");
      },
      3s);
  // The wait's own result is not checked; after a timeout these expectations report which text is
  // missing.
  EXPECT_TRUE(shown("The catalogue lists no plug-ins."));
  // An empty catalogue must not be mistaken for one that failed to load.
  EXPECT_FALSE(shown("The plug-in catalogue could not be read."));
  EXPECT_TRUE(shown("Installed on this computer"));
  window.close();
  defaults.remove("WexoOFXCatalogURL");
}

}  // namespace brenlow
