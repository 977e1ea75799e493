/*
 * Checks how a plug-in catalogue travels from JSON bytes to the list a store shows, and how
 * licences are summarised and accepted. Loading the shipped copy takes effect at once, while
 * refresh starts a fetch whose outcome arrives through the main queue, so a test has to run that
 * queue until the store is no longer refreshing. The fetches go to a loopback server, with
 * documents signed by a key made for the test, whose public half the store is given. The tests
 * that write to the shared user defaults remove their keys again at the end.
 */
#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <fstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "Brenlow/models/ofx/WexoOFXCatalogStore.h"
#include "Brenlow/models/ofx/WexoOFXLicences.h"
#include "packages/utilities/tests/log_capture.h"
#include "platform/base64.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "testing/loopback_http_server.h"
#include "testing/temp_dir.h"

namespace brenlow {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using korvi::testing::LoopbackHttpServer;

// A complete entry that passes every check, so a test can spoil one key and know that this key
// caused the outcome. The digest is 64 hexadecimal characters, and the optional notes and
// homepageURL are left out.
nlohmann::json entry_json(const std::string& id) {
  return {{"id", id},
          {"name", "Plug-in " + id},
          {"summary", "Does things"},
          {"licence", "GPL-2.0-or-later"},
          {"sourceURL", "https://example.org/src/" + id},
          {"licenceURL", "https://example.org/licence"},
          {"version", "1.0"},
          {"assetURL", "https://example.org/" + id + ".zip"},
          {"sha256", std::string(64, 'a')},
          {"bundleNames", {id + ".ofx.bundle"}}};
}

// Version 1 is the newest the parser takes; the tests pass other numbers to see older ones
// accepted and 2 refused.
std::string document(std::vector<nlohmann::json> entries, long long version = 1) {
  return nlohmann::json{{"formatVersion", version}, {"plugins", entries}}.dump();
}

// An Ed25519 key pair made for the run; signs documents the way the
// publisher does (base64 of the raw signature).
struct SigningKey {
  // Owned by this object and freed in its destructor, so a SigningKey has to stay where it was
  // made: a copy would free the same key twice.
  EVP_PKEY* key = nullptr;
  // Key generation has to be initialised before it runs. The context is needed for these steps
  // alone and is freed here, while the key lives on.
  SigningKey() {
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
    EVP_PKEY_keygen_init(ctx);
    EVP_PKEY_keygen(ctx, &key);
    EVP_PKEY_CTX_free(ctx);
  }
  ~SigningKey() { EVP_PKEY_free(key); }
  // A raw Ed25519 public key is 32 bytes. length goes in as the room available and comes back as
  // the bytes written.
  std::string public_base64() const {
    unsigned char raw[32];
    std::size_t length = sizeof raw;
    EVP_PKEY_get_raw_public_key(key, raw, &length);
    return platform::base64_encode(std::string_view(reinterpret_cast<char*>(raw), length));
  }
  // Ed25519 does its own hashing, so no digest is named, and it signs in one call over the whole
  // text instead of in pieces. The signature is 64 bytes, and a single changed byte in the text
  // makes it invalid.
  std::string sign(const std::string& text) const {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    unsigned char signature[64];
    std::size_t length = sizeof signature;
    EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key);
    EVP_DigestSign(ctx, signature, &length, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    EVP_MD_CTX_free(ctx);
    return platform::base64_encode(std::string_view(reinterpret_cast<char*>(signature), length));
  }
};

// The shipped path is built from dir, so dir has to be declared first. A test declares the fixture
// before its stores, which keeps the catalogue file and the key alive for as long as they are
// used.
struct CatalogueFixture {
  korvi::testing::TempDir dir;
  fs::path shipped = dir / "ofx-catalog.json";
  SigningKey key;

  // Makes the test's thread the main one and clears out work an earlier test may have left queued,
  // which could otherwise run in the middle of this one.
  CatalogueFixture() {
    platform::mark_main_thread();
    platform::drain_main_queue();
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // store reads it.
    std::ofstream(shipped) << document({entry_json("shipped")});
  }

  // Wires a store to this fixture's file and key. An empty url stands for having no address at
  // all. The lambdas copy what they need, since the environment outlives this call.
  WexoOFXCatalogStore::Environment environment(const std::string& url) {
    WexoOFXCatalogStore::Environment env;
    env.remote_url = [url]() -> std::optional<std::string> {
      if (url.empty()) return std::nullopt;
      return url;
    };
    fs::path file = shipped;
    env.shipped_url = [file]() -> std::optional<fs::path> { return file; };
    env.verification_key = key.public_base64();
    // Short enough to keep the stalled case quick: its server waits 900 ms, well past this limit.
    env.timeout = 400ms;
    return env;
  }

  // Runs the main queue until the fetch is over, and returns false if that takes more than ten
  // seconds. Without it the store would stay in its refreshing state, because the test itself
  // occupies the main thread.
  static bool settle(WexoOFXCatalogStore& store) {
    return platform::run_main_queue_until([&] { return !store.refreshing(); }, 10s);
  }
};

// Keeps the order of the entries, so comparisons also check that the catalogue's order survives.
std::vector<std::string> ids(const std::vector<WexoOFXCatalogEntry>& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries) out.push_back(e.id);
  return out;
}

}  // namespace

TEST(OfxCatalogue, documents_are_accepted_refused_or_thinned_by_their_version_keys_and_digests) {
  auto without = [](const char* key) {
    nlohmann::json e = entry_json("x");
    e.erase(key);
    return e;
  };
  auto with = [](const char* key, nlohmann::json value) {
    nlohmann::json e = entry_json("x");
    e[key] = std::move(value);
    return e;
  };
  // An absent kept means the document is refused as a whole; an empty list means it was read but
  // no entry survived. A null log_start demands that nothing is logged.
  struct Case {
    const char* what;
    std::string bytes;
    std::optional<std::vector<std::string>> kept;
    const char* log_start;
  };
  // There are two degrees of failure. A newer version, broken JSON, a missing required key or a
  // value of the wrong type refuses the document, good entries included. A bad digest, an empty
  // asset address or unusable bundle names drop just that entry, with a warning that counts the
  // losses. Digests may be upper case, and a null optional key counts as absent. The oversize case
  // is one byte past the limit.
  const std::vector<Case> cases = {
      {"version 1", document({entry_json("a"), entry_json("b")}), std::vector<std::string>{"a", "b"}, nullptr},
      {"version 0", document({entry_json("a")}, 0), std::vector<std::string>{"a"}, nullptr},
      {"version -3", document({entry_json("a")}, -3), std::vector<std::string>{"a"}, nullptr},
      {"version 2", document({entry_json("a")}, 2), std::nullopt, "OFX store: catalogue formatVersion 2 is newer"},
      {"entry without version", document({entry_json("a"), without("version")}), std::nullopt,
       "OFX store: catalogue is not valid JSON for this build — "},
      {"bundle names not texts", document({with("bundleNames", {1})}), std::nullopt, "OFX store: catalogue is not valid"},
      {"not JSON", "{\"formatVersion\": 1, \"plugins\": [", std::nullopt, "OFX store: catalogue is not valid JSON"},
      {"63-character digest", document({entry_json("a"), with("sha256", std::string(63, 'a'))}),
       std::vector<std::string>{"a"}, "OFX store: 1 catalogue entr(ies) skipped"},
      {"65-character digest", document({with("sha256", std::string(65, 'a'))}), std::vector<std::string>{},
       "OFX store: 1 catalogue entr(ies) skipped"},
      {"64 characters, not hexadecimal", document({with("sha256", std::string(64, 'g'))}), std::vector<std::string>{},
       "OFX store: 1 catalogue entr(ies) skipped"},
      {"upper-case digest", document({with("sha256", std::string(64, 'F'))}), std::vector<std::string>{"x"}, nullptr},
      {"empty asset", document({with("assetURL", "")}), std::vector<std::string>{}, "OFX store: 1 catalogue"},
      {"no bundle names", document({with("bundleNames", nlohmann::json::array())}), std::vector<std::string>{},
       "OFX store: 1 catalogue"},
      {"bundle name with a slash", document({with("bundleNames", {"../Evil.ofx.bundle"})}), std::vector<std::string>{},
       "OFX store: 1 catalogue"},
      {"null optional keys", document({with("notes", nullptr)}), std::vector<std::string>{"x"}, nullptr},
      {"oversize", std::string(WexoOFXCatalog::kMaxDocumentBytes + 1, ' '), std::nullopt, "OFX store: catalogue is not"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Made anew for each case, so a warning from the one before cannot satisfy or spoil this one.
    korvi::testing::LogCapture log;
    auto got = WexoOFXCatalog::parse(c.bytes);
    // Stops here on a mismatch, because the next check reads both lists.
    ASSERT_EQ(got.has_value(), c.kept.has_value());
    if (got) EXPECT_EQ(ids(*got), *c.kept);
    if (c.log_start) {
      EXPECT_TRUE(log.any_starts_with(std::string("WARN ") + c.log_start)) << (log.lines().empty() ? "" : log.lines().front());
    } else {
      EXPECT_TRUE(log.lines().empty());
    }
  }
}

TEST(OfxCatalogue, entries_write_back_their_keys_and_link_to_a_valid_home_page_else_the_source) {
  nlohmann::json e = entry_json("a");
  // An empty home page is kept by the parser but is no usable link, so link() falls back to the
  // source address, as it does for text that is no URL.
  e["homepageURL"] = "";
  auto parsed = WexoOFXCatalog::parse(document({e}));
  ASSERT_TRUE(parsed && parsed->size() == 1);
  WexoOFXCatalogEntry entry = parsed->front();
  EXPECT_EQ(entry.link(), "https://example.org/src/a");
  entry.homepageURL = "not a url";
  EXPECT_EQ(entry.link(), "https://example.org/src/a");
  entry.homepageURL = "https://home.example.org/";
  EXPECT_EQ(entry.link(), "https://home.example.org/");
  entry.homepageURL.reset();
  // The fallback is checked as well: a source with a script scheme yields no link at all.
  entry.sourceURL = "javascript:alert(1)";
  EXPECT_EQ(entry.link(), std::nullopt);

  // Starts again from the parsed entry, as the one above has been altered. Optional keys without a
  // value are left out when writing, and reading the result back gives an equal entry.
  WexoOFXCatalogEntry plain = parsed->front();
  plain.homepageURL.reset();
  nlohmann::json back = plain.to_json();
  EXPECT_FALSE(back.contains("notes"));
  EXPECT_FALSE(back.contains("homepageURL"));
  auto again = WexoOFXCatalog::parse(document({back}));
  ASSERT_TRUE(again && again->size() == 1);
  EXPECT_EQ(again->front(), plain);
}

TEST(OfxCatalogue, a_signed_published_catalogue_replaces_the_shipped_list) {
  CatalogueFixture f;
  const std::string published = document({entry_json("one"), entry_json("two")});
  LoopbackHttpServer server([&](const LoopbackHttpServer::Request& r) {
    if (r.path == "/ofx-catalog.json") return LoopbackHttpServer::Answer(200, published);
    // The signature lives at the document's address plus ".sig". The newline after it must not
    // matter, as a text file often ends with one.
    if (r.path == "/ofx-catalog.json.sig") return LoopbackHttpServer::Answer(200, f.key.sign(published) + "\n");
    return LoopbackHttpServer::Answer(404);
  });
  const std::string url = server.base_url() + "/ofx-catalog.json";
  WexoOFXCatalogStore store(f.environment(url));
  store.loadShipped();
  EXPECT_EQ(ids(store.entries()), std::vector<std::string>{"shipped"});
  EXPECT_TRUE(store.origin().bundled());
  store.refresh();
  // The second call arrives while the first fetch is still running and must not start another; the
  // request count below confirms it.
  store.refresh();
  EXPECT_TRUE(store.refreshing());
  ASSERT_TRUE(CatalogueFixture::settle(store));
  EXPECT_EQ(ids(store.entries()), (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(store.origin().remote, url);
  EXPECT_EQ(store.remoteNote(), std::nullopt);
  // One fetch for two calls: the document and its signature.
  EXPECT_EQ(server.requests().size(), 2u);
  // The request carries a cache-control header, which lets it ask caches on the way for a current
  // copy.
  EXPECT_EQ(server.requests().front().headers.count("cache-control"), 1u);
}

TEST(OfxCatalogue, a_published_catalogue_that_fails_keeps_the_shipped_list_with_a_note) {
  CatalogueFixture f;
  const std::string good = document({entry_json("remote")});
  struct Case {
    const char* what;
    std::function<LoopbackHttpServer::Answer(const LoopbackHttpServer::Request&)> answer;
    std::string note_start;
  };
  // Every note ends with this text, so the user learns which list is on show as well as what went
  // wrong.
  const std::string fallback = " — showing the one that ships with Korvi.";
  const std::vector<Case> cases = {
      {"404", [](auto&) { return LoopbackHttpServer::Answer(404); },
       "The published catalogue answered 404" + fallback},
      {"bad signature",
       [&](const LoopbackHttpServer::Request& r) {
         // Signs the document with one blank added: a genuine signature from the right key, but
         // for other bytes.
         return LoopbackHttpServer::Answer(200, r.path.ends_with(".sig") ? f.key.sign(good + " ") : good);
       },
       "The published catalogue is not signed with this build's key" + fallback},
      {"no signature",
       [&](const LoopbackHttpServer::Request& r) {
         return r.path.ends_with(".sig") ? LoopbackHttpServer::Answer(404) : LoopbackHttpServer::Answer(200, good);
       },
       "The published catalogue is not signed with this build's key" + fallback},
      {"signed but no usable entry",
       [&](const LoopbackHttpServer::Request& r) {
         // The signature is good here, but the single entry has no digest and is dropped. A list
         // emptied that way counts as unreadable, unlike one that was published empty.
         nlohmann::json no_digest = entry_json("remote");
         no_digest["sha256"] = "";
         std::string thinned = document({no_digest});
         return LoopbackHttpServer::Answer(200, r.path.ends_with(".sig") ? f.key.sign(thinned) : thinned);
       },
       "The published catalogue could not be read" + fallback},
      {"stalled",
       [&](auto&) {
         // Outlasts the store's 400 ms limit, so the good answer comes too late to be used.
         std::this_thread::sleep_for(900ms);
         return LoopbackHttpServer::Answer(200, good);
       },
       "The published catalogue is unreachable ("},
      {"oversize", [](auto&) { return LoopbackHttpServer::Answer(200, std::string(5 << 20, ' ')); },
       "The published catalogue is unreachable ("},
      {"dropped", [](auto&) { return LoopbackHttpServer::Answer::dropped(); }, "The published catalogue is unreachable ("},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Declared before the store so that it is destroyed after it, and the address stays served
    // while the store exists.
    LoopbackHttpServer server(c.answer);
    WexoOFXCatalogStore store(f.environment(server.base_url() + "/ofx-catalog.json"));
    store.loadShipped();
    store.refresh();
    ASSERT_TRUE(CatalogueFixture::settle(store));
    EXPECT_EQ(ids(store.entries()), std::vector<std::string>{"shipped"});
    EXPECT_TRUE(store.origin().bundled());
    ASSERT_TRUE(store.remoteNote());
    // The notes for an unreachable catalogue go on with a reason in brackets that varies, so the
    // start and the end are compared and not the whole text.
    EXPECT_EQ(store.remoteNote()->rfind(c.note_start, 0), 0u) << *store.remoteNote();
    EXPECT_TRUE(store.remoteNote()->ends_with(fallback));
  }
}

// A valid catalogue that lists no plug-in, shipped or published, is a
// catalogue read: no note, and the store says it has one.
TEST(OfxCatalogue, a_valid_catalogue_listing_nothing_is_read_not_refused) {
  CatalogueFixture f;
  const std::string empty = document({});
  LoopbackHttpServer server([&](const LoopbackHttpServer::Request& r) {
    return LoopbackHttpServer::Answer(200, r.path.ends_with(".sig") ? f.key.sign(empty) : empty);
  });
  const std::string url = server.base_url() + "/ofx-catalog.json";
  WexoOFXCatalogStore store(f.environment(url));
  // No shipped copy has been loaded, so this store has read nothing yet; an empty list alone would
  // not tell that apart from a catalogue without plug-ins.
  EXPECT_FALSE(store.catalogueRead());
  store.refresh();
  ASSERT_TRUE(CatalogueFixture::settle(store));
  EXPECT_TRUE(store.catalogueRead());
  EXPECT_TRUE(store.entries().empty());
  EXPECT_EQ(store.origin().remote, url);
  EXPECT_EQ(store.remoteNote(), std::nullopt);

  std::ofstream(f.shipped, std::ios::trunc) << empty;
  WexoOFXCatalogStore shipped(f.environment(""));
  shipped.loadShipped();
  EXPECT_TRUE(shipped.catalogueRead());
  EXPECT_TRUE(shipped.entries().empty());
  // Broken JSON gives the same empty list as the case before, and catalogueRead is what tells the
  // two apart.
  std::ofstream(f.shipped, std::ios::trunc) << "{";
  WexoOFXCatalogStore unreadable(f.environment(""));
  unreadable.loadShipped();
  EXPECT_FALSE(unreadable.catalogueRead());
}

TEST(OfxCatalogue, no_address_no_key_or_plain_http_elsewhere_fetch_nothing) {
  CatalogueFixture f;
  // Counts the requests that reach the server; the sum is checked once, after the three refused
  // set-ups.
  int asked = 0;
  LoopbackHttpServer server([&](auto&) {
    ++asked;
    return LoopbackHttpServer::Answer(200, document({entry_json("remote")}));
  });
  {
    // Having no address is a choice and passes without a note. A missing key and a plain http
    // address on another host do leave one, since a catalogue was wanted there and could not be
    // fetched.
    WexoOFXCatalogStore store(f.environment(""));
    store.refresh();
    EXPECT_FALSE(store.refreshing());
    EXPECT_EQ(store.remoteNote(), std::nullopt);
  }
  {
    auto env = f.environment(server.base_url() + "/ofx-catalog.json");
    env.verification_key.clear();
    WexoOFXCatalogStore store(env);
    store.refresh();
    EXPECT_FALSE(store.refreshing());
    EXPECT_TRUE(store.remoteNote());
  }
  {
    WexoOFXCatalogStore store(f.environment("http://plugins.example.org/ofx-catalog.json"));
    store.refresh();
    EXPECT_FALSE(store.refreshing());
    EXPECT_TRUE(store.remoteNote());
  }
  // Gives a fetch started by mistake time to reach the server before the count is read.
  platform::run_main_queue_for(50ms);
  EXPECT_EQ(asked, 0);

  // An empty text in the user default switches the fetch off, without
  // falling back to the built-in address.
  platform::UserDefaults::shared().set("WexoOFXCatalogURL", "");
  EXPECT_EQ(WexoOFXCatalogStore::default_remote_url(), std::nullopt);
  platform::UserDefaults::shared().set("WexoOFXCatalogURL", "https://mirror.example.org/c.json");
  EXPECT_EQ(WexoOFXCatalogStore::default_remote_url(), "https://mirror.example.org/c.json");
  // The shared defaults outlive the test, so a leftover address would redirect later readers of
  // default_remote_url.
  platform::UserDefaults::shared().remove("WexoOFXCatalogURL");
}

TEST(OfxCatalogue, an_unreadable_shipped_copy_leaves_the_list_as_it_was) {
  CatalogueFixture f;
  WexoOFXCatalogStore store(f.environment(""));
  store.loadShipped();
  ASSERT_EQ(store.entries().size(), 1u);
  // A refused document must not wipe a list that was already loaded. The valid empty one further
  // down does replace it, so it is the refusal that protects the entries and not their absence.
  std::ofstream(f.shipped, std::ios::trunc) << document({entry_json("a")}, 2);
  store.loadShipped();
  EXPECT_EQ(ids(store.entries()), std::vector<std::string>{"shipped"});
  std::ofstream(f.shipped, std::ios::trunc) << document({});
  store.loadShipped();
  EXPECT_TRUE(store.entries().empty());
}

TEST(OfxLicences, summaries_follow_the_first_matching_prefix_of_the_upper_cased_identifier) {
  // Takes one identifier from each family as the reference. The checks below pin down how five of
  // these texts begin, and the table then compares other identifiers with them.
  const std::string gpl2 = WexoOFXLicences::licenceSummary("GPL-2.0");
  const std::string gpl3 = WexoOFXLicences::licenceSummary("GPL-3.0");
  const std::string lgpl = WexoOFXLicences::licenceSummary("LGPL-2.1");
  const std::string by_sa = WexoOFXLicences::licenceSummary("CC-BY-SA-4.0");
  const std::string by = WexoOFXLicences::licenceSummary("CC-BY-4.0");
  const std::string permissive = WexoOFXLicences::licenceSummary("MIT");
  const std::string other = "Read the licence at the link below before installing.";
  EXPECT_EQ(gpl2.rfind("GNU General Public License v2.", 0), 0u);
  EXPECT_EQ(gpl3.rfind("GNU General Public License v3.", 0), 0u);
  EXPECT_EQ(lgpl.rfind("GNU Lesser General Public License.", 0), 0u);
  EXPECT_EQ(by_sa.rfind("Creative Commons Attribution-ShareAlike", 0), 0u);
  EXPECT_EQ(by.rfind("Creative Commons Attribution 4.0.", 0), 0u);
  // The match is on the start of the identifier, so AGPL-3.0 does not pass for a GPL although it
  // contains the letters. CC-BY-SA also begins with CC-BY and therefore has to be tried first,
  // while CC-BY-NC falls through to the plain CC-BY text.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"GPL-2.0-or-later", gpl2}, {"gpl-3.0-only", gpl3},   {"lgpl-2.1", lgpl},      {"LGPL-3.0-or-later", lgpl},
      {"cc-by-sa-3.0", by_sa},    {"CC-BY-NC-4.0", by},     {"Apache-2.0", permissive}, {"BSD-3-Clause", permissive},
      {"AGPL-3.0", other},        {"MPL-2.0", other},       {"", other},             {"Proprietary", other},
  };
  for (const auto& [licence, summary] : cases) EXPECT_EQ(WexoOFXLicences::licenceSummary(licence), summary) << licence;
}

TEST(OfxLicences, an_acceptance_holds_for_the_exact_licence_text_and_a_damaged_record_reads_empty) {
  auto& defaults = platform::UserDefaults::shared();
  WexoOFXCatalogEntry a;
  a.id = "a";
  a.licence = "GPL-2.0";
  WexoOFXCatalogEntry b = a;
  b.id = "b";
  // One value that is no text makes the whole record count as empty, so the valid acceptance for a
  // is lost with it.
  defaults.set(WexoOFXLicences::kAcceptedKey, nlohmann::json{{"a", "GPL-2.0"}, {"b", 3}});
  EXPECT_FALSE(WexoOFXLicences::isLicenceAccepted(a));
  // Accepting writes a new record on top of that empty reading, which is why a's entry is gone
  // from the stored JSON afterwards.
  WexoOFXLicences::acceptLicence(b);
  EXPECT_EQ(defaults.get_json(WexoOFXLicences::kAcceptedKey), (nlohmann::json{{"b", "GPL-2.0"}}));
  EXPECT_TRUE(WexoOFXLicences::isLicenceAccepted(b));
  // Acceptance compares the licence text exactly, case included, although the summaries ignore
  // case: any change in the text asks the user again.
  b.licence = "gpl-2.0";
  EXPECT_FALSE(WexoOFXLicences::isLicenceAccepted(b));
  defaults.remove(WexoOFXLicences::kAcceptedKey);
}

}  // namespace brenlow
