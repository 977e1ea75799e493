#include "packages/utilities/foundation/QiroJotForm.h"

#include "packages/utilities/foundation/QiroMacAppInfo.h"
#include "packages/utilities/foundation/build_info.h"
#include "packages/utilities/foundation/extensions.h"
#include "packages/utilities/foundation/machine_description.h"
#include "platform/http_session.h"

namespace utilities {

std::optional<std::string> QiroJotForm::formURL() {
  std::string form(build_info_value("KorviFeedbackFormURL").value_or(""));
  std::optional<platform::HttpUrl> parsed = platform::parse_http_url(form);
  if (!parsed || parsed->scheme != "https" || form.find_first_of("?#") != std::string::npos) return std::nullopt;
  std::string app = mainBundleName() + " - " + hardwareModel() + " - V: " + bundleShortVersion().value_or("") +
                    " (B: " + bundleBuildVersion().value_or("") + ")";
  return form + "?appName=" + percent_encoded(app);
}

}  // namespace utilities
