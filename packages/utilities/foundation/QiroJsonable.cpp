#include "packages/utilities/foundation/QiroJsonable.h"

namespace utilities {

const char* qirojsonable_error_sentence(qirojsonable_error error) {
  switch (error) {
    case qirojsonable_error::url_missing:
      return "No file location was given, or there is no file there.";
    case qirojsonable_error::json_serialize:
      return "The JSON is not an object with text keys.";
  }
  return "";
}

}  // namespace utilities
