#include "shell/page_errors.h"

#include <utility>

namespace veltrano::shell {

std::string_view to_string(PageErrorCode code) {
  switch (code) {
    case PageErrorCode::NotFound: return "not_found";
    case PageErrorCode::NotAllowed: return "not_allowed";
    case PageErrorCode::InvalidArgs: return "invalid_args";
    case PageErrorCode::UpdateRefused: return "update_refused";
    case PageErrorCode::Failed: return "failed";
  }
  return "failed";
}

PageErrorCode page_error_code(std::string_view error_code) {
  static constexpr std::pair<std::string_view, PageErrorCode> NAMED[] = {
      {"not_found", PageErrorCode::NotFound},
      {"not_allowed", PageErrorCode::NotAllowed},
      // A request to an address outside the command's scope.
      {"scope", PageErrorCode::NotAllowed},
      {"invalid_args", PageErrorCode::InvalidArgs},
      {"invalid_channel", PageErrorCode::InvalidArgs},
      {"invalid_path", PageErrorCode::InvalidArgs},
      {"invalid_url", PageErrorCode::InvalidArgs},
      // A resource id that names nothing open.
      {"bad_resource", PageErrorCode::InvalidArgs},
      // A message past the bridge's limits: its arguments are too large to read.
      {"message_too_large", PageErrorCode::InvalidArgs},
      // A release whose signed comment contradicts its manifest: the user is told why.
      {"update_refused", PageErrorCode::UpdateRefused},
  };
  for (const auto& [name, code] : NAMED) {
    if (name == error_code) return code;
  }
  return PageErrorCode::Failed;
}

}  // namespace veltrano::shell
