#pragma once

// What every client of the app-support server shares: its address, key and
// device id (user defaults, read on every use), the labels of the running
// copy, the common fields of report bodies, the fire-and-forget request of an
// error report and the reading of an answer.
//
// Korvi carries no server address and no key: while either setting is empty,
// nothing is sent. Requests that carry the key go over https only (plain
// http only to this machine, judged by where its host resolves).

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "packages/utilities/app-support/WexoFeedbackDelivery.h"
#include "platform/http_session.h"

namespace utilities {

// "WexoFeedbackEndpoint", trimmed; empty when not set up.
std::string feedbackEndpoint();
// "WexoFeedbackIngestKey", trimmed; empty when not set up.
std::string feedbackIngestKey();
// "WexoDeviceId"; made (upper-case UUID) and stored on first use.
std::string feedbackDeviceId();
// The short version of the application, or "unknown".
std::string feedbackAppVersion();
// "beta", "dev" or "release", as built; held for the process.
std::string feedbackBuildChannel();

// Why an address of the server can or cannot be used.
enum class AppSupportAddress { usable, not_set_up, misconfigured, not_https };
// The endpoint followed by `path` ("/report", "/health"). `carries_key`: the
// request sends the ingest key, so the key must be set and the address https.
AppSupportAddress appSupportAddress(std::string_view path, bool carries_key, std::string* url);

// Facts only the interface knows, laid into the metadata: "keyboard",
// "screen", "doc". Main thread.
void set_feedback_interface_facts(std::function<nlohmann::json()> facts);
// The metadata entries of a feedback report's context. Main thread.
nlohmann::json feedbackMetadata();

// The fields both report kinds share: type, app, bundle, version, os,
// message, ts, build_type and repo.
nlohmann::json appSupportReportBody(std::string_view type, std::string_view message);
// An error report: the message cut to 2000 characters, the stack (when not
// empty) to 8000, and the error context for `host` and `channel`.
nlohmann::json makeErrorReportBody(std::string_view message, std::optional<std::string_view> stack,
                                   std::string_view host, std::string_view channel);

// Sends an error report and ignores the answer. Nothing is sent when the
// server is not set up or the body cannot be serialised.
void postErrorReport(const nlohmann::json& body);

// The request that carries one report to "<endpoint>/report".
platform::HttpRequest reportRequest(std::string url, std::string body);

// The delivery outcome of an answer (or of its absence).
WexoFeedbackDelivery classifyReportResponse(const platform::HttpResponse& response);

}  // namespace utilities
