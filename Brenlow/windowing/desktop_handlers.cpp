/*
 * Hands a path to the desktop by turning it into a URI and launching that URI's default
 * application, or by asking the file manager over the session bus to show it. An empty URI stands
 * for failure all the way through, so nothing is launched for it. When the bus or the call fails,
 * the parent folder goes down the same launch path.
 */
#include "Brenlow/windowing/desktop_handlers.h"

#include <gio/gio.h>

#include <string>

namespace brenlow {

namespace {

// "file://" URI of an absolute path; empty on failure.
std::string file_uri(const std::filesystem::path& path) {
  GError* error = nullptr;
  gchar* uri = g_filename_to_uri(std::filesystem::absolute(path).c_str(), nullptr, &error);
  if (error) g_error_free(error);
  std::string out = uri ? uri : "";
  g_free(uri);
  return out;
}

bool launch_default(const std::string& uri) {
  if (uri.empty()) return false;
  GError* error = nullptr;
  const bool ok = g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error);
  if (error) g_error_free(error);
  return ok;
}

}  // namespace

bool open_with_desktop_handler(const std::filesystem::path& file) { return launch_default(file_uri(file)); }

bool show_in_file_manager(const std::filesystem::path& file) {
  const std::string uri = file_uri(file);
  if (uri.empty()) return false;
  GError* error = nullptr;
  if (GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error)) {
    GVariantBuilder items;
    g_variant_builder_init(&items, G_VARIANT_TYPE("as"));
    g_variant_builder_add(&items, "s", uri.c_str());
    // Blocks the caller for up to three seconds while the file manager answers.
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
        "ShowItems", g_variant_new("(ass)", &items, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, 3000, nullptr, &error);
    g_object_unref(bus);
    if (reply) {
      g_variant_unref(reply);
      return true;
    }
  }
  // At most one of the two bus calls has set the error, since the second runs only when the first
  // succeeded.
  if (error) g_error_free(error);
  return launch_default(file_uri(file.parent_path()));
}

}  // namespace brenlow
