/*
 * Holds the list of plug-ins the store shows, taken from the file in the resources by
 * `loadShipped` or from the published copy by `refresh`. A refresh fetches the document, then its
 * signature, verifies the raw bytes and only then parses them. Once the transfer has begun, each
 * outcome goes through one closure to the main queue, where `finish` publishes it. `refreshing_`
 * keeps a second fetch from starting meanwhile, and `alive_` tells a late answer that the store is
 * gone.
 */
#include "Brenlow/models/ofx/WexoOFXCatalogStore.h"

#include <openssl/evp.h>

#include <cctype>

#include <nlohmann/json.hpp>

#include "packages/utilities/logging/QiroLogger.h"
#include "platform/atomic_file.h"
#include "platform/base64.h"
#include "platform/main_queue.h"
#include "platform/paths.h"
#include "platform/user_defaults.h"

#ifndef KORVI_OFX_CATALOG_URL
// A define from the build settings wins over this one, and a text in the user defaults wins over
// both.
#define KORVI_OFX_CATALOG_URL ""
#endif
#ifndef KORVI_OFX_CATALOG_KEY
#define KORVI_OFX_CATALOG_KEY ""
#endif

namespace brenlow {

namespace {

void store_log(const std::string& line, utilities::qirolog_level level) { utilities::QiroLogger::shared().log(line, level); }

// The casts are needed because `std::isspace` is undefined for a negative char, which a byte above
// 127 is where char is signed. A text of blanks alone gives an empty string.
std::string trimmed(std::string_view text) {
  std::size_t a = 0, b = text.size();
  while (a < b && std::isspace(static_cast<unsigned char>(text[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(text[b - 1]))) --b;
  return std::string(text.substr(a, b - a));
}

const char* kShippedFallback = " — showing the one that ships with Korvi.";

}  // namespace

WexoOFXCatalogStore& WexoOFXCatalogStore::shared() {
  // Never deleted, so no destructor runs at exit and the order of static destruction cannot leave
  // other code with a dead store.
  static WexoOFXCatalogStore* store = new WexoOFXCatalogStore();
  return *store;
}

WexoOFXCatalogStore::WexoOFXCatalogStore() : WexoOFXCatalogStore(Environment{}) {}

WexoOFXCatalogStore::WexoOFXCatalogStore(Environment environment) : environment_(std::move(environment)) {
  // `refresh` calls `send` without testing it, so an environment that brings none must get the
  // shared session here.
  if (!environment_.send)
    environment_.send = [](platform::HttpRequest request, std::function<void(platform::HttpResponse)> done) {
      platform::HttpSession::shared().start(std::move(request), std::move(done));
    };
}

// Results posted to the main queue test this flag before they touch the store. The destructor
// belongs on the main thread too, so it cannot fall between that test and `finish`.
WexoOFXCatalogStore::~WexoOFXCatalogStore() { *alive_ = false; }

std::optional<std::string> WexoOFXCatalogStore::default_remote_url() {
  nlohmann::json stored = platform::UserDefaults::shared().get_json("WexoOFXCatalogURL");
  std::string text = stored.is_string() ? stored.get<std::string>() : std::string(KORVI_OFX_CATALOG_URL);
  if (!WexoOFXCatalog::is_web_address(text)) return std::nullopt;
  return text;
}

std::optional<std::filesystem::path> WexoOFXCatalogStore::default_shipped_url() {
  const std::filesystem::path resources = platform::resources_dir();
  std::error_code ec;
  // The copy in "resourcex" wins when both exist. With the error code overload, a path that cannot
  // be examined counts as no file instead of throwing.
  for (const std::filesystem::path& candidate : {resources / "resourcex" / "ofx-catalog.json", resources / "ofx-catalog.json"})
    if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
  return std::nullopt;
}

// Evaluated when an `Environment` is built, so a changed default reaches only a store made
// afterwards, whereas the address is asked anew at each refresh.
std::string WexoOFXCatalogStore::default_verification_key() {
  nlohmann::json stored = platform::UserDefaults::shared().get_json("WexoOFXCatalogKey");
  return stored.is_string() ? stored.get<std::string>() : std::string(KORVI_OFX_CATALOG_KEY);
}

bool WexoOFXCatalogStore::signature_verifies(const std::string& document, const std::string& signature_text,
                                             const std::string& key) {
  std::string raw_key, signature;
  // A raw Ed25519 public key is 32 bytes (44 characters in base64) and a signature 64 (88
  // characters). Both lengths are checked before OpenSSL sees the data.
  if (!platform::base64_decode_strict(trimmed(key), &raw_key) || raw_key.size() != 32) return false;
  if (!platform::base64_decode_strict(trimmed(signature_text), &signature) || signature.size() != 64) return false;
  EVP_PKEY* pkey = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                               reinterpret_cast<const unsigned char*>(raw_key.data()), raw_key.size());
  if (!pkey) return false;
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  // Ed25519 does its own hashing, so no digest is named and the document goes in with a single
  // call. The result must equal 1: a mismatch gives 0 and other errors may give a negative number,
  // which would count as true in a plain test.
  bool ok = ctx && EVP_DigestVerifyInit(ctx, nullptr, nullptr, nullptr, pkey) == 1 &&
            EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                             reinterpret_cast<const unsigned char*>(document.data()), document.size()) == 1;
  // Also reached when `ctx` is null, which this call accepts.
  EVP_MD_CTX_free(ctx);
  EVP_PKEY_free(pkey);
  return ok;
}

void WexoOFXCatalogStore::loadShipped() {
  std::optional<std::filesystem::path> file = shippedURL();
  if (!file) {
    store_log("OFX store: no bundled catalogue in the app (resourcex/ofx-catalog.json)", utilities::qirolog_level::Warn);
    return;
  }
  std::string bytes;
  if (!platform::read_file(*file, &bytes, nullptr, WexoOFXCatalog::kMaxDocumentBytes + 1)) {
    store_log("OFX store: cannot read the catalogue at " + file->string(), utilities::qirolog_level::Warn);
    return;
  }
  std::optional<std::vector<WexoOFXCatalogEntry>> list = WexoOFXCatalog::parse(bytes);
  // `parse` has logged the reason already, and the list shown before stays.
  if (!list) return;
  entries_.set(std::move(*list));
  catalogue_read_.set(true);
  // An empty origin marks the shipped copy. The note is left alone, so the sentence of a failed
  // refresh survives this load.
  origin_.set({});
}

void WexoOFXCatalogStore::refresh() {
  std::optional<std::string> address = remoteURL();
  if (!address) return;
  // A call during a transfer is dropped, not queued.
  if (refreshing()) return;
  // Plain http to another machine counts as a web address and so passes `default_remote_url`, but
  // it ends here with a note.
  if (!WexoOFXCatalog::is_fetchable_address(*address)) {
    remote_note_.set("The published catalogue's address is not an https address" + std::string(kShippedFallback));
    store_log("OFX store: " + *remote_note_(), utilities::qirolog_level::Warn);
    return;
  }
  if (environment_.verification_key.empty()) {
    remote_note_.set("This build has no key to check the published catalogue" + std::string(kShippedFallback));
    store_log("OFX store: " + *remote_note_(), utilities::qirolog_level::Warn);
    return;
  }
  // Raised before the transfer starts and lowered only in `finish`. What the callbacks need is
  // copied into locals below, because they run off the main thread and must not read the members.
  refreshing_.set(true);
  auto send = environment_.send;
  auto key = environment_.verification_key;
  auto timeout = environment_.timeout;
  auto alive = std::weak_ptr<bool>(alive_);
  // May run on the session's thread, so it carries `this` along without using it. The flag is
  // tested inside the posted block, on the thread that also destroys the store.
  auto land = [this, alive, address = *address](std::vector<WexoOFXCatalogEntry> list, std::optional<std::string> note) {
    platform::main_queue_post([this, alive, address, list = std::move(list), note = std::move(note)]() mutable {
      auto live = alive.lock();
      if (live && *live) finish(std::move(list), address, std::move(note));
    });
  };
  auto request_for = [timeout](const std::string& url) {
    platform::HttpRequest r;
    r.url = url;
    r.reach = platform::HttpReach::own_server;
    r.timeout = timeout;
    r.headers = {{"Cache-Control", "no-cache"}};
    r.max_response_bytes = WexoOFXCatalog::kMaxDocumentBytes;
    return r;
  };
  auto failed_note = [](const platform::HttpResponse& r) -> std::optional<std::string> {
    if (r.transport_error)
      return "The published catalogue is unreachable (" + *r.transport_error + ")" + kShippedFallback;
    if (r.status != 200)
      return "The published catalogue answered " + std::to_string(r.status) + kShippedFallback;
    return std::nullopt;
  };
  // The signature is requested only after a good document. The body is handed on exactly as
  // received, since the signature covers it byte for byte and a re-serialised copy would not
  // verify.
  send(request_for(*address), [send, key, land, request_for, failed_note, address = *address](platform::HttpResponse document) {
    if (auto note = failed_note(document)) return land({}, note);
    send(request_for(address + ".sig"), [key, land, document = std::move(document.body)](platform::HttpResponse sig) {
      // A missing signature file, an unreachable one and a wrong signature share one note. This
      // test stands before `parse`, so unsigned bytes do not reach the JSON reader.
      if (sig.transport_error || sig.status != 200 || !signature_verifies(document, sig.body, key))
        return land({}, std::string("The published catalogue is not signed with this build's key") + kShippedFallback);
      std::size_t listed = 0;
      std::optional<std::vector<WexoOFXCatalogEntry>> list = WexoOFXCatalog::parse(document, &listed);
      // A catalogue that lists nothing is a valid answer; one whose every
      // entry was dropped is not.
      if (!list || (list->empty() && listed > 0))
        return land({}, std::string("The published catalogue could not be read") + kShippedFallback);
      land(std::move(*list), std::nullopt);
    });
  });
}

void WexoOFXCatalogStore::finish(std::vector<WexoOFXCatalogEntry> list, const std::string& address,
                                 std::optional<std::string> note) {
  // Lowered on success and failure alike; left up, it would make every later `refresh` return at
  // once.
  refreshing_.set(false);
  if (note) {
    remote_note_.set(note);
    store_log("OFX store: " + *note, utilities::qirolog_level::Warn);
    return;
  }
  // Taken before the move, which leaves `list` without its entries for the log line below.
  const std::size_t count = list.size();
  entries_.set(std::move(list));
  catalogue_read_.set(true);
  origin_.set({address});
  remote_note_.set(std::nullopt);
  store_log("OFX store: catalogue from " + address + " — " + std::to_string(count) + " plug-in(s)",
            utilities::qirolog_level::Debug);
}

}  // namespace brenlow
