/*
 * Runs the plug-in installer and the store model against real archives, real folders and a local
 * web server, with the plug-in folders, support folder and trash all placed inside one temporary
 * directory. An install test builds bundles, packs them with command line tools, publishes the
 * archive as a catalogue entry and hands that entry to the installer or the model. Results are
 * read back from the disk, the returned record, the error text and the captured log. Installer
 * calls return when the work is done, while installs through the model end on the main queue, so
 * those tests must pump it before they look at the outcome.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <mutex>

#include <nlohmann/json.hpp>

#include "Brenlow/models/ofx/WexoOFXInstaller.h"
#include "Brenlow/models/ofx/WexoOFXLicences.h"
#include "Brenlow/models/ofx/WexoOFXStoreModel.h"
#include "Brenlow/models/ofx/ofx_archive_unpack.h"
#include "Brenlow/models/ofx/WexoOFXMenuPlugins.h"
#include "SkiaBridge/tests/ofx_bundle_fixture.h"
#include "SkiaBridge/wexoofx/plugin_scan.h"
#include "packages/utilities/tests/log_capture.h"
#include "platform/atomic_file.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "testing/loopback_http_server.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using korvi::testing::LoopbackHttpServer;

// Parent folders are made first because an output stream does not create them. Binary mode keeps
// the bytes exactly as given.
void write_text(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// The result of the read is dropped, so a test notices a failed read only through the text that
// comes back.
std::string read_text(const fs::path& path) {
  std::string out;
  platform::read_file(path, &out);
  return out;
}

// A plug-in bundle as its makers lay it out.
void make_bundle(const fs::path& folder, const std::string& name, const std::string& body) {
  // For the name Blur this writes Blur.ofx.bundle/Contents/Linux-x86-64/Blur.ofx and a property
  // list beside that folder. The body is plain text and no loadable library, so these bundles suit
  // tests that compare files, not one that scans plug-ins.
  write_text(folder / (name + ".ofx.bundle") / "Contents/Linux-x86-64" / (name + ".ofx"), body);
  write_text(folder / (name + ".ofx.bundle") / "Contents/Info.plist", "<plist/>");
}

// The tool prints the digest first and the file name after it; 256 bits are 64 hex digits, hence
// the cut. Using an outside program keeps the expected digest independent of the installer's own
// hashing. A failed run gives an empty string.
std::string sha256sum(const fs::path& file) {
  std::string out, error;
  if (!korvi::testing::run_program_output({"sha256sum", file.string()}, &out, {}, &error)) return {};
  return out.substr(0, 64);
}

// One user's world: plug-in folders, support folder, an asset server.
struct StoreWorld {
  // Must stay the first member: the paths below are built from it, and being destroyed last it
  // outlives the server.
  korvi::testing::TempDir root;
  fs::path user_plugins = root / "data/OFX/Plugins";
  fs::path system_plugins = root / "system/OFX/Plugins";
  fs::path support = root / "data/Korvi/ofx-store";
  fs::path trash = root / "trash";
  // Guards assets, which offer fills while the server's handler may be reading it.
  std::mutex mutex;
  std::map<std::string, std::string> assets;
  // Declared after the mutex and the map because members are destroyed in reverse order, so the
  // handler never outlives what it uses. A path that was not published answers 404, which the
  // refusal test relies on.
  LoopbackHttpServer server{[this](const LoopbackHttpServer::Request& r) {
    std::lock_guard lock(mutex);
    auto found = assets.find(r.path);
    return found == assets.end() ? LoopbackHttpServer::Answer(404) : LoopbackHttpServer::Answer(200, found->second);
  }};
  // Stands in for the real move while it is set. It is looked up at the time of each move, so a
  // test can set or clear it between installs.
  std::function<void(const fs::path&, const fs::path&, std::error_code&)> move_hook;

  // Draining the queue keeps work left by an earlier test from running inside this one. The trash
  // must exist because a rename does not create its target's parent. The user's plug-in folder is
  // left out on purpose of the setup: a first install has to cope with its absence.
  StoreWorld() {
    platform::mark_main_thread();
    platform::drain_main_queue();
    fs::create_directories(system_plugins);
    fs::create_directories(trash);
  }

  // Starts from the standard environment and redirects its folders, manifest, trash and moves into
  // this world. The callbacks hold a pointer to the world, so an environment must not be used
  // after the world is gone.
  WexoOFXInstallEnvironment environment() {
    WexoOFXInstallEnvironment env = WexoOFXInstallEnvironment::standard();
    env.folders = [this] { return std::vector<fs::path>{system_plugins, user_plugins}; };
    env.user_folder = [this] { return user_plugins; };
    env.manifest_file = [this]() -> std::optional<fs::path> { return support / "installed.json"; };
    env.work_parent = [this] { return support; };
    // A plain rename is enough because both places lie under the same root. It fails, and reports
    // why, if the trash already holds a non-empty folder of that name.
    env.move_to_trash = [this](const fs::path& p, std::string* error) {
      std::error_code ec;
      fs::rename(p, trash / p.filename(), ec);
      if (ec && error) *error = ec.message();
      return !ec;
    };
    // The original function is copied before env.move is replaced, so that the wrapper has
    // something to fall back on.
    auto standard_move = env.move;
    env.move = [this, standard_move](const fs::path& from, const fs::path& to, std::error_code& ec) {
      if (move_hook) return move_hook(from, to, ec);
      standard_move(from, to, ec);
    };
    // 64 << 20 is 67,108,864 bytes. The limit sits below the 80 blocks of 1 << 20 bytes in
    // zeros.zip, so that archive has to run into it while staying quick to unpack.
    env.max_unpacked_bytes = 64 << 20;
    return env;
  }

  // Publishes `file` at "/<name>" and returns the entry that offers it.
  WexoOFXCatalogEntry offer(const std::string& id, const fs::path& file, std::vector<std::string> bundles,
                            const std::string& version = "1.0") {
    // The file name alone forms the address, so offering another file of the same name replaces
    // the earlier asset, and several entries can share one archive.
    const std::string name = "/" + file.filename().string();
    {
      std::lock_guard lock(mutex);
      // The bytes are copied now; changing the file afterwards does not change what is served.
      assets[name] = read_text(file);
    }
    WexoOFXCatalogEntry e;
    e.id = id;
    e.name = id;
    e.summary = "test";
    e.licence = "GPL-2.0";
    e.sourceURL = "https://example.org/" + id;
    e.licenceURL = "https://example.org/licence";
    e.version = version;
    e.assetURL = server.base_url() + name;
    // Taken from the file itself, so an entry passes the checksum test unless the caller
    // overwrites this field.
    e.sha256 = sha256sum(file);
    e.bundleNames = std::move(bundles);
    return e;
  }

  // An archive made by the everyday tools from bundles named `names`.
  fs::path archive(const std::string& file_name, const std::vector<std::string>& names, const std::string& body = "ofx") {
    // The staging folder carries the archive's name, so bundles made for v1.zip never mix with
    // those for v2.tar.gz. Each bundle's text ends in its own name: body "v1-" and name Blur give
    // "v1-Blur", which lets a test tell both version and bundle apart. The extra release folder
    // makes the installer look for bundles below the top level.
    const fs::path staging = root / ("staging-" + file_name);
    for (const std::string& n : names) make_bundle(staging / "release", n, body + n);
    const fs::path out = root / file_name;
    std::string error;
    // Anything not ending in .zip becomes a gzipped tar. zip stores names relative to the current
    // folder, so a shell changes into the staging folder first; the two paths arrive as $0 and $1
    // and need no quoting inside the script. tar does the same with -C.
    bool ok = file_name.ends_with(".zip")
                  ? korvi::testing::run_program({"sh", "-c", "cd \"$0\" && zip -qr \"$1\" release", staging.string(), out.string()},
                                                {}, &error)
                  : korvi::testing::run_program({"tar", "czf", out.string(), "-C", staging.string(), "release"}, {}, &error);
    EXPECT_TRUE(ok) << error;
    return out;
  }

  // Lists what an install left in its work folder, apart from the manifest that belongs there. If
  // the folder does not exist the iterator reports an error and the list is empty, which counts as
  // no leftovers.
  std::vector<std::string> work_leftovers() const {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(support, ec), end; !ec && it != end; it.increment(ec))
      if (it->path().filename() != "installed.json") names.push_back(it->path().filename().string());
    return names;
  }
};

// Runs one install to its end and ignores the progress reports. Pass the earlier record as
// previous when reinstalling; without it a bundle already in the folder counts as placed by hand
// and the install is refused.
std::optional<WexoOFXInstallRecord> install(StoreWorld& w, const WexoOFXCatalogEntry& e, std::string* error,
                                            const std::optional<WexoOFXInstallRecord>& previous = std::nullopt) {
  return WexoOFXInstaller::installPlugin(w.environment(), e, previous, [](const std::string&, double) {}, error);
}

}  // namespace

TEST(OfxPluginInstall, archives_from_zip_and_tar_install_every_named_bundle_and_a_listing_agrees) {
  if (!korvi::testing::program_on_path("zip") || !korvi::testing::program_on_path("sha256sum")) GTEST_SKIP() << "zip or sha256sum missing";
  for (const char* file : {"pack.zip", "pack.tar.gz"}) {
    SCOPED_TRACE(file);
    StoreWorld w;
    const fs::path archive = w.archive(file, {"Blur", "Glow"});
    // An optional cross-check by a second program, which reads both zip and tar; the test goes on
    // without it.
    if (korvi::testing::program_on_path("bsdtar")) {
      std::string listing;
      ASSERT_TRUE(korvi::testing::run_program_output({"bsdtar", "-tvf", archive.string()}, &listing));
      EXPECT_NE(listing.find("release/Glow.ofx.bundle/Contents/Linux-x86-64/Glow.ofx"), std::string::npos) << listing;
    }
    WexoOFXCatalogEntry e = w.offer("pack", archive, {"Blur.ofx.bundle", "Glow.ofx.bundle"});
    // The digest is turned to upper case to show that the comparison ignores case. The record must
    // then hold it as the entry spelled it, not in a normalised form.
    e.sha256 = [&] {
      std::string upper = e.sha256;
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      return upper;
    }();
    std::vector<std::pair<std::string, double>> steps;
    std::string error;
    auto record = WexoOFXInstaller::installPlugin(
        w.environment(), e, std::nullopt, [&](const std::string& t, double f) { steps.emplace_back(t, f); }, &error);
    ASSERT_TRUE(record) << error;
    // The paths come in the order of the entry's bundleNames.
    EXPECT_EQ(record->installedPaths, (std::vector<std::string>{(w.user_plugins / "Blur.ofx.bundle").string(),
                                                                (w.user_plugins / "Glow.ofx.bundle").string()}));
    EXPECT_EQ(read_text(w.user_plugins / "Glow.ofx.bundle/Contents/Linux-x86-64/Glow.ofx"), "ofxGlow");
    EXPECT_EQ(record->sha256, e.sha256);
    // A UTC time such as 2026-12-19T10:00:00Z has 10 characters for the date, the T, 8 for the
    // time and the Z, 20 in all.
    EXPECT_EQ(record->installedAt.size(), 20u);
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.front(), (std::pair<std::string, double>{"Downloading…", 0}));
    EXPECT_EQ(steps.back(), (std::pair<std::string, double>{"Installed", 1.0}));
    // Progress may stand still but must not run backwards, even where one stage hands over to the
    // next.
    for (std::size_t k = 1; k < steps.size(); ++k) EXPECT_GE(steps[k].second, steps[k - 1].second);
    EXPECT_TRUE(w.work_leftovers().empty());
  }
}

TEST(OfxPluginInstall, a_real_plug_in_installed_from_a_tar_archive_is_found_by_the_next_scan) {
  if (!korvi::testing::program_on_path("sha256sum")) GTEST_SKIP() << "sha256sum missing";
  StoreWorld w;
  const fs::path staging = w.root / "staging/Inverter.ofx.bundle" / wexoofx::kExecutableFolder;
  fs::create_directories(staging);
  // A real built plug-in is needed here, since the scan has to list it; the text bundles used
  // elsewhere would not do.
  fs::copy_file(OfxBundleFolder::built("Effect"), staging / "Inverter.ofx");
  const fs::path archive = w.root / "inverter.tar.gz";
  // This archive holds the bundle at its top level, with no release folder around it, so the other
  // layout is covered too.
  ASSERT_TRUE(korvi::testing::run_program({"tar", "czf", archive.string(), "-C", (w.root / "staging").string(), "Inverter.ofx.bundle"}));
  std::string error;
  ASSERT_TRUE(install(w, w.offer("inverter", archive, {"Inverter.ofx.bundle"}), &error)) << error;
  // The owner's execute bit must survive packing and unpacking.
  EXPECT_NE(fs::status(w.user_plugins / "Inverter.ofx.bundle" / wexoofx::kExecutableFolder / "Inverter.ofx").permissions() &
                fs::perms::owner_exec,
            fs::perms::none);
  // The host scans the folders OFX_PLUGIN_PATH names first.
  struct PathGuard {
    // Stays empty if the variable was not set, so that the destructor can tell an unset variable
    // from one set to nothing.
    std::optional<std::string> old;
    explicit PathGuard(const fs::path& folder) {
      if (const char* saved = std::getenv("OFX_PLUGIN_PATH")) old = saved;
      setenv("OFX_PLUGIN_PATH", folder.c_str(), 1);
    }
    // Runs on early exits too, such as a failed ASSERT, so later tests see the variable as it was.
    // The guard is declared before the plug-in list and therefore outlives it.
    ~PathGuard() {
      if (old) {
        setenv("OFX_PLUGIN_PATH", old->c_str(), 1);
      } else {
        unsetenv("OFX_PLUGIN_PATH");
      }
    }
  } guard(w.user_plugins);
  WexoOFXMenuPlugins::Environment env;
  env.folders = [&w] { return std::vector<fs::path>{w.user_plugins}; };
  // With watching off, the scan asked for below is the one the test waits for.
  env.watch_folders = false;
  WexoOFXMenuPlugins list(env);
  list.startScan(true);
  // Both conditions are needed: no scan running could also mean that none has delivered a list
  // yet. The wait gives up after 20 seconds.
  ASSERT_TRUE(platform::run_main_queue_until([&] { return !list.scanning() && list.plugins(); }, 20s));
  ASSERT_EQ(list.plugins()->size(), 1u);
  EXPECT_EQ(fs::path(list.plugins()->front().bundlePath).parent_path(), w.user_plugins);
  list.finishBackgroundWork();
}

TEST(OfxPluginInstall, refusals_leave_the_plug_in_folder_and_the_work_folder_as_they_were) {
  if (!korvi::testing::program_on_path("zip") || !korvi::testing::program_on_path("sha256sum")) GTEST_SKIP() << "zip or sha256sum missing";
  StoreWorld w;
  const fs::path zip = w.archive("one.zip", {"Blur"});
  const fs::path junk = w.root / "junk.bin";
  // A zip entry's signature has four bytes, so this file starts like a zip but is too short to be
  // one.
  write_text(junk, "PK\x03");
  const fs::path text = w.root / "notes.txt";
  write_text(text, "just text");
  // An empty folder that no install made; it must still be there, alone and empty, after every
  // refusal.
  fs::create_directories(w.user_plugins / "Hand.ofx.bundle");
  struct Case {
    const char* what;
    WexoOFXCatalogEntry entry;
    // Only the start of the message is compared, as some messages go on with details.
    std::string error_start;
  };
  WexoOFXCatalogEntry wrong_digest = w.offer("a", zip, {"Blur.ofx.bundle"});
  wrong_digest.sha256 = std::string(64, '0');
  WexoOFXCatalogEntry missing = w.offer("b", zip, {"Blur.ofx.bundle", "Glow.ofx.bundle"});
  WexoOFXCatalogEntry gone = w.offer("c", zip, {"Blur.ofx.bundle"});
  gone.assetURL = w.server.base_url() + "/absent.zip";
  WexoOFXCatalogEntry plain_http = gone;
  plain_http.assetURL = "http://example.org/one.zip";
  // In the last case the archive holds Blur alone while the entry names Hand, which already stands
  // in the plug-ins folder. The expected message is about the archive, so its contents are judged
  // before the clash with the existing folder.
  const std::vector<Case> cases = {
      {"wrong digest", wrong_digest, "Checksum mismatch — the file was NOT installed. Expected 000"},
      {"missing bundle", missing, "The archive does not contain Glow.ofx.bundle — nothing was installed."},
      {"404", gone, "The download answered 404."},
      {"plain http elsewhere", plain_http, "The catalogue's download address is not a valid https address"},
      {"three bytes of PK", w.offer("d", junk, {"Blur.ofx.bundle"}), "The downloaded file is neither a .zip nor a .tar.gz"},
      {"text", w.offer("e", text, {"Blur.ofx.bundle"}), "The downloaded file is neither a .zip nor a .tar.gz"},
      {"placed by hand", w.offer("f", zip, {"Hand.ofx.bundle"}), "The archive does not contain Hand.ofx.bundle"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    korvi::testing::LogCapture log;
    std::string error;
    EXPECT_FALSE(install(w, c.entry, &error));
    // Searching backwards from position 0 can match only at position 0, so this tests for a
    // prefix.
    EXPECT_EQ(error.rfind(c.error_start, 0), 0u) << error;
    EXPECT_TRUE(w.work_leftovers().empty());
    std::vector<std::string> present;
    for (const auto& item : fs::directory_iterator(w.user_plugins)) present.push_back(item.path().filename().string());
    EXPECT_EQ(present, std::vector<std::string>{"Hand.ofx.bundle"});
  }
  // A bundle of that name placed by hand blocks the install.
  const fs::path hand = w.archive("hand.zip", {"Hand"});
  std::string error;
  // Now the archive does contain Hand.ofx.bundle, so the refusal comes from the folder that is
  // already there.
  EXPECT_FALSE(install(w, w.offer("g", hand, {"Hand.ofx.bundle"}), &error));
  EXPECT_EQ(error, "Hand.ofx.bundle is already installed in the plug-ins folder and was not put there by Korvi — remove it by hand first.");
  // Still empty means that nothing from the archive was merged into the existing folder.
  EXPECT_TRUE(fs::is_empty(w.user_plugins / "Hand.ofx.bundle"));
}

// The archives are offered with digests taken from the files themselves, so the checksum raises no
// objection and the refusal has to come from the unpacking. Most carry a well-formed member too,
// which must not be installed either.
TEST(OfxPluginInstall, hostile_archives_are_refused_and_nothing_lands_outside_the_work_folder) {
  if (!korvi::testing::program_on_path("python3") || !korvi::testing::program_on_path("find")) GTEST_SKIP() << "python3 missing";
  StoreWorld w;
  const fs::path made = w.root / "hostile";
  fs::create_directories(made);
  // Archives as Python's own modules write them, each with one trick.
  const char* script = R"PY(
import io, sys, tarfile, zipfile, gzip, os
out = sys.argv[1]
escape = sys.argv[2]  # an absolute name inside the test's own private folder
def z(name, entries):
    with zipfile.ZipFile(os.path.join(out, name), "w") as f:
        for info, data in entries:
            f.writestr(info, data)
def link_info(name):
    i = zipfile.ZipInfo(name)
    i.create_system = 3
    i.external_attr = (0o120777 << 16)
    return i
ok = "Evil.ofx.bundle/Contents/Linux-x86-64/Evil.ofx"
z("dotdot.zip", [(ok, "x"), ("../evil", "escaped")])
z("absolute.zip", [(ok, "x"), (zipfile.ZipInfo(escape), "escaped")])
z("symlink.zip", [(link_info("Evil.ofx.bundle"), "/tmp")])
def t(name, members):
    with tarfile.open(os.path.join(out, name), "w:gz") as f:
        for info, data in members:
            f.addfile(info, io.BytesIO(data) if data is not None else None)
def info(name, kind=tarfile.REGTYPE, link="", size=0):
    i = tarfile.TarInfo(name); i.type = kind; i.linkname = link; i.size = size; return i
t("dotdot.tar.gz", [(info(ok, size=1), b"x"), (info("../evil", size=7), b"escaped")])
t("absolute.tar.gz", [(info(escape, size=7), b"escaped")])
t("symlink.tar.gz", [(info("Evil.ofx.bundle", tarfile.SYMTYPE, "/tmp"), None), (info("Evil.ofx.bundle/x", size=1), b"x")])
t("hardlink.tar.gz", [(info(ok, size=1), b"x"), (info("Evil.ofx.bundle/passwd", tarfile.LNKTYPE, "/etc/passwd"), None)])
t("device.tar.gz", [(info("Evil.ofx.bundle/null", tarfile.CHRTYPE), None)])
# A member that says it holds 10 GB of zeros; only its first blocks follow.
big = info(ok, size=10 << 30)
with gzip.open(os.path.join(out, "zeros.tar.gz"), "wb") as g:
    g.write(big.tobuf(format=tarfile.GNU_FORMAT)); g.write(b"\0" * (1 << 16))
# 80 MB of zeros that say nothing of their size up front.
with zipfile.ZipFile(os.path.join(out, "zeros.zip"), "w", zipfile.ZIP_DEFLATED) as f:
    with f.open(ok, "w", force_zip64=True) as member:
        block = b"\0" * (1 << 20)
        for _ in range(80): member.write(block)
)PY";
  std::string error;
  // The absolute name points inside the test's own root, so even an unpacker that obeyed it would
  // write nowhere else.
  const fs::path escape = w.root / "abs-evil";
  ASSERT_TRUE(korvi::testing::run_program({"python3", "-c", script, made.string(), escape.string()}, {}, &error))
      << error;
  // Made before the marker. If the installer had to create this folder, its parent would change as
  // well and show up in the search below.
  fs::create_directories(w.support);
  const fs::path marker = made / "marker";
  // Written after the archives, so that of the setup nothing needs to be newer than this file;
  // what changes from here on is the work of the installs.
  write_text(marker, "");
  for (const char* file : {"dotdot.zip", "absolute.zip", "symlink.zip", "dotdot.tar.gz", "absolute.tar.gz",
                           "symlink.tar.gz", "hardlink.tar.gz", "device.tar.gz", "zeros.tar.gz", "zeros.zip"}) {
    SCOPED_TRACE(file);
    std::string why;
    EXPECT_FALSE(install(w, w.offer(std::string("x-") + file, made / file, {"Evil.ofx.bundle"}), &why));
    EXPECT_EQ(why.rfind("The archive was refused", 0), 0u) << why;
    EXPECT_TRUE(w.work_leftovers().empty());
  }
  // Where ../evil would land depends on how deep the unpacking folder lies, so several levels are
  // checked; one directly in the support folder would show up among the leftovers above.
  EXPECT_FALSE(fs::exists(w.support.parent_path() / "evil"));
  EXPECT_FALSE(fs::exists(w.root / "evil"));
  EXPECT_FALSE(fs::exists(escape));
  // Only the work folder's parent changed: no file anywhere else in this
  // user's world is newer than the marker.
  std::string newer;
  // The archive folder and its contents are left out, as they belong to the setup.
  ASSERT_TRUE(korvi::testing::run_program_output({"find", w.root.path().string(), "-newer", marker.string(), "-not", "-path",
                                                  (made / "*").string(), "-not", "-path", made.string()},
                                                 &newer));
  std::vector<std::string> lines;
  // Splits the output at line ends. Two lines with a closing line break give two entries and no
  // blank third one; a last line without a break is taken whole.
  for (std::size_t at = 0; at < newer.size();) {
    std::size_t end = newer.find('\n', at);
    lines.push_back(newer.substr(at, end - at));
    at = end == std::string::npos ? newer.size() : end + 1;
  }
  // The support folder may appear because work folders come and go inside it, which changes its
  // time. An empty list passes as well.
  for (const std::string& line : lines) EXPECT_EQ(line, w.support.string());
}

TEST(OfxPluginInstall, a_reinstall_replaces_its_own_bundle_and_a_failed_move_rolls_everything_back) {
  if (!korvi::testing::program_on_path("zip") || !korvi::testing::program_on_path("sha256sum")) GTEST_SKIP() << "zip or sha256sum missing";
  StoreWorld w;
  std::string error;
  auto first = install(w, w.offer("pack", w.archive("v1.zip", {"Blur", "Glow"}, "v1-"), {"Blur.ofx.bundle", "Glow.ofx.bundle"}), &error);
  ASSERT_TRUE(first) << error;
  const WexoOFXCatalogEntry v2 =
      w.offer("pack", w.archive("v2.tar.gz", {"Blur", "Glow"}, "v2-"), {"Blur.ofx.bundle", "Glow.ofx.bundle"}, "2.0");
  // The second bundle cannot be moved in: the first is taken out again and
  // both earlier copies come back.
  w.move_hook = [&](const fs::path& from, const fs::path& to, std::error_code& ec) {
    // Fails just the move of the freshly unpacked Glow, known by its parent folder release.
    // Matching on the target alone would also stop the rollback, which has to put the earlier Glow
    // back at the same path.
    if (to == w.user_plugins / "Glow.ofx.bundle" && from.filename() == "Glow.ofx.bundle" &&
        from.parent_path().filename() == "release") {
      ec = std::make_error_code(std::errc::no_space_on_device);
      return;
    }
    fs::rename(from, to, ec);
  };
  EXPECT_FALSE(install(w, v2, &error, first));
  EXPECT_EQ(error.rfind("The plug-in could not be moved into the plug-ins folder: ", 0), 0u) << error;
  // The v1 text proves that Blur, already replaced when Glow failed, was restored from its earlier
  // copy.
  EXPECT_EQ(read_text(w.user_plugins / "Blur.ofx.bundle/Contents/Linux-x86-64/Blur.ofx"), "v1-Blur");
  EXPECT_EQ(read_text(w.user_plugins / "Glow.ofx.bundle/Contents/Linux-x86-64/Glow.ofx"), "v1-Glow");
  EXPECT_TRUE(w.work_leftovers().empty());

  w.move_hook = nullptr;
  // The first record is still the right one to pass, because the rollback left its bundles in
  // place.
  auto second = install(w, v2, &error, first);
  ASSERT_TRUE(second) << error;
  EXPECT_EQ(second->version, "2.0");
  EXPECT_EQ(read_text(w.user_plugins / "Glow.ofx.bundle/Contents/Linux-x86-64/Glow.ofx"), "v2-Glow");
}

TEST(OfxPluginInstall, removal_takes_only_bundle_folders_standing_in_a_plug_in_folder) {
  StoreWorld w;
  fs::create_directories(w.user_plugins / "Mine.ofx.bundle");
  fs::create_directories(w.root / "elsewhere/Other.ofx.bundle");
  fs::create_directories(w.user_plugins / "Deep/Nested.ofx.bundle");
  fs::create_directories(w.user_plugins / "NotABundle");
  fs::create_symlink(w.root / "elsewhere/Other.ofx.bundle", w.user_plugins / "Link.ofx.bundle");
  // Of the seven paths only Mine qualifies. The others lie elsewhere, climb out of the plug-ins
  // folder with dots, sit one level too deep, lack the bundle ending, are a symbolic link, or do
  // not exist.
  WexoOFXInstallRecord record;
  record.id = "x";
  record.installedPaths = {(w.user_plugins / "Mine.ofx.bundle").string(),
                           (w.root / "elsewhere/Other.ofx.bundle").string(),
                           (w.user_plugins / "../../elsewhere/Other.ofx.bundle").string(),
                           (w.user_plugins / "Deep/Nested.ofx.bundle").string(),
                           (w.user_plugins / "NotABundle").string(),
                           (w.user_plugins / "Link.ofx.bundle").string(),
                           (w.user_plugins / "Gone.ofx.bundle").string()};
  korvi::testing::LogCapture log;
  // The result lists the paths that were really moved, not those that were asked for.
  EXPECT_EQ(WexoOFXInstaller::removePlugin(w.environment(), record),
            std::vector<std::string>{(w.user_plugins / "Mine.ofx.bundle").string()});
  EXPECT_TRUE(fs::exists(w.trash / "Mine.ofx.bundle"));
  EXPECT_TRUE(fs::exists(w.root / "elsewhere/Other.ofx.bundle"));
  EXPECT_TRUE(fs::exists(w.user_plugins / "Deep/Nested.ofx.bundle"));
  // Asks about the link itself; exists would follow it and look at its target.
  EXPECT_TRUE(fs::is_symlink(w.user_plugins / "Link.ofx.bundle"));
  EXPECT_TRUE(log.contains("WARN OFX store: refusing to remove " + (w.root / "elsewhere/Other.ofx.bundle").string() +
                           " — it is not inside a plug-ins folder"));
}

TEST(OfxPluginInstall, the_manifest_round_trips_and_a_damaged_one_reads_empty_with_a_warning) {
  StoreWorld w;
  WexoOFXInstallRecord r{"a", "A", "1.0", std::string(64, 'b'), "MIT", "https://e.org", {"A.ofx.bundle"},
                         "2026-12-19T10:00:00Z", {"/p/A.ofx.bundle"}};
  {
    korvi::testing::LogCapture log;
    // A manifest that does not exist yet is the normal first start, so it reads as empty without a
    // log line.
    EXPECT_TRUE(WexoOFXInstaller::loadManifest(w.environment()).empty());
    EXPECT_TRUE(log.lines().empty());
  }
  WexoOFXInstaller::saveManifest(w.environment(), {{"a", r}});
  EXPECT_EQ(WexoOFXInstaller::loadManifest(w.environment()), (WexoOFXManifest{{"a", r}}));
  nlohmann::json stored = nlohmann::json::parse(read_text(w.support / "installed.json"));
  // One missing field in one record makes the whole manifest read as empty.
  stored["a"].erase("installedPaths");
  write_text(w.support / "installed.json", stored.dump());
  korvi::testing::LogCapture log;
  EXPECT_TRUE(WexoOFXInstaller::loadManifest(w.environment()).empty());
  EXPECT_TRUE(log.any_starts_with("WARN OFX store: install manifest unreadable ("));
}

TEST(OfxStoreModel, install_asks_for_the_licence_once_then_installs_updates_and_uninstalls) {
  if (!korvi::testing::program_on_path("zip") || !korvi::testing::program_on_path("sha256sum")) GTEST_SKIP() << "zip or sha256sum missing";
  // Accepted licences are kept in the shared defaults, beyond the life of a model. They are
  // cleared here and again at the end so that neither an earlier run nor a later test is affected.
  platform::UserDefaults::shared().remove(WexoOFXLicences::kAcceptedKey);
  StoreWorld w;
  int rescans = 0;
  WexoOFXStoreModel::Environment env;
  env.install = w.environment();
  env.rescan = [&] { ++rescans; };
  WexoOFXStoreModel model(env);
  const WexoOFXCatalogEntry v1 = w.offer("pack", w.archive("p1.zip", {"Blur"}), {"Blur.ofx.bundle"});
  EXPECT_EQ(model.state(v1).kind, WexoOFXStoreState::Kind::notInstalled);

  // Without an accepted licence this only raises the prompt; nothing is busy until the user
  // agrees.
  model.install(v1, false);
  ASSERT_TRUE(model.licencePrompt());
  EXPECT_EQ(model.licencePrompt()->id, "pack");
  EXPECT_TRUE(model.busy().empty());
  model.declineLicence();
  EXPECT_FALSE(model.licencePrompt());
  EXPECT_FALSE(WexoOFXLicences::isLicenceAccepted(v1));

  std::set<std::string> notes_seen;
  auto token = model.add_observer([&] {});
  // Agreeing starts the install at once: the busy mark and the first note are there before the
  // queue has run.
  model.agreeToLicence(v1);
  EXPECT_TRUE(model.busy().count("pack"));
  EXPECT_EQ(model.note().at("pack"), "Starting…");
  model.install(v1, true);  // a second click while busy does nothing
  // The install's end reaches the model through the main queue, so the test has to pump it here or
  // busy would never empty.
  ASSERT_TRUE(platform::run_main_queue_until([&] {
    if (model.note().count("pack")) notes_seen.insert(model.note().at("pack"));
    return model.busy().empty();
  }, 20s));
  EXPECT_TRUE(model.failure().empty());
  EXPECT_TRUE(model.progress().empty());
  EXPECT_EQ(model.state(v1), (WexoOFXStoreState{WexoOFXStoreState::Kind::installed, "1.0", false}));
  EXPECT_EQ(rescans, 1);
  EXPECT_EQ(model.storeNames(), std::set<std::string>{"Blur.ofx.bundle"});
  EXPECT_EQ(model.installedBundleItems().size(), 1u);

  const WexoOFXCatalogEntry v2 = w.offer("pack", w.archive("p2.zip", {"Blur"}, "two"), {"Blur.ofx.bundle"}, "1.1");
  // The record says 1.0 and the entry offers 1.1, so the same installed plug-in now counts as
  // outdated.
  EXPECT_TRUE(model.state(v2).outdated);
  WexoOFXCatalogEntry broken = v2;
  broken.sha256 = std::string(64, 'c');
  model.install(broken, false);  // accepted licence: no prompt
  EXPECT_FALSE(model.licencePrompt());
  ASSERT_TRUE(platform::run_main_queue_until([&] { return model.busy().empty(); }, 20s));
  ASSERT_TRUE(model.failure().count("pack"));
  EXPECT_EQ(model.failure().at("pack").rfind("Checksum mismatch", 0), 0u);
  // The failed update left the 1.0 record alone, so the newer entry is still on offer.
  EXPECT_TRUE(model.state(v2).outdated);
  model.install(v2, false);
  ASSERT_TRUE(platform::run_main_queue_until([&] { return model.busy().empty(); }, 20s));
  // A successful install clears the failure left by the attempt before it.
  EXPECT_TRUE(model.failure().empty());
  EXPECT_EQ(model.state(v2), (WexoOFXStoreState{WexoOFXStoreState::Kind::installed, "1.1", false}));

  WexoOFXCatalogEntry relicensed = v2;
  // The id is the same but the licence differs, so the earlier consent does not cover it and the
  // prompt returns.
  relicensed.licence = "GPL-3.0";
  model.install(relicensed, false);
  EXPECT_TRUE(model.licencePrompt());
  model.declineLicence();

  model.remove(v2);
  EXPECT_EQ(model.note().at("pack"), "Moved to the Trash. A plug-in already loaded stays available until Korvi is relaunched.");
  EXPECT_EQ(model.state(v2).kind, WexoOFXStoreState::Kind::notInstalled);
  EXPECT_TRUE(model.records().empty());
  // One rescan each for the first install, the update and the removal; the failed update asked for
  // none.
  EXPECT_EQ(rescans, 3);

  // A bundle placed by hand is seen but never removed.
  make_bundle(w.system_plugins, "Blur", "hand");
  // The model did not make this bundle itself, so it has to look at the folders again to notice
  // it.
  model.refreshInstalledState();
  EXPECT_EQ(model.state(v2).kind, WexoOFXStoreState::Kind::installedByHand);
  model.remove(v2);
  EXPECT_TRUE(fs::exists(w.system_plugins / "Blur.ofx.bundle"));
  model.remove_observer(token);
  platform::UserDefaults::shared().remove(WexoOFXLicences::kAcceptedKey);
}

TEST(OfxStoreModel, an_uninstall_that_moves_nothing_keeps_the_paths_still_present) {
  StoreWorld w;
  fs::create_directories(w.user_plugins / "Kept.ofx.bundle");
  // The record names one path that exists and one that does not, so the two can be told apart
  // after the failed removal.
  WexoOFXInstallRecord r{"k", "K", "1.0", std::string(64, 'b'), "MIT", "https://e.org", {"Kept.ofx.bundle"},
                         "2026-12-19T10:00:00Z", {(w.user_plugins / "Kept.ofx.bundle").string(), "/nowhere/Lost.ofx.bundle"}};
  // Must be saved before the model is built, because the model starts out from the stored records.
  WexoOFXInstaller::saveManifest(w.environment(), {{"k", r}});
  WexoOFXStoreModel::Environment env;
  env.install = w.environment();
  // Replaces the world's working trash with one that refuses, while the folders and the manifest
  // stay as they were.
  env.install.move_to_trash = [](const fs::path&, std::string* error) {
    *error = "the Trash is full";
    return false;
  };
  WexoOFXStoreModel model(env);
  WexoOFXCatalogEntry e;
  e.id = "k";
  e.version = "1.0";
  e.bundleNames = {"Kept.ofx.bundle"};
  korvi::testing::LogCapture log;
  model.remove(e);
  EXPECT_EQ(model.failure().at("k"), "Nothing was removed — the files are no longer where they were installed.");
  ASSERT_EQ(model.records().count("k"), 1u);
  // The lost path is dropped and the one still on disk is kept, so the plug-in remains installed
  // and its removal can be tried again.
  EXPECT_EQ(model.records().at("k").installedPaths, std::vector<std::string>{(w.user_plugins / "Kept.ofx.bundle").string()});
  EXPECT_EQ(model.state(e).kind, WexoOFXStoreState::Kind::installed);
  EXPECT_TRUE(log.any_starts_with("ERR OFX store: cannot remove "));
}

}  // namespace brenlow
