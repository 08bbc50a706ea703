#pragma once

#include <array>
#include <string_view>

namespace veltrano::shell {

// The codes the page branches on when a command fails. The services' own
// error codes are finer; each maps onto one of these before it leaves.
enum class PageErrorCode { NotFound, NotAllowed, InvalidArgs, UpdateRefused, Failed };

inline constexpr std::array ALL_PAGE_ERROR_CODES = {PageErrorCode::NotFound, PageErrorCode::NotAllowed,
                                                    PageErrorCode::InvalidArgs, PageErrorCode::UpdateRefused,
                                                    PageErrorCode::Failed};

std::string_view to_string(PageErrorCode code);

// The page's code for a service error code; anything unnamed is a failure.
PageErrorCode page_error_code(std::string_view error_code);

}  // namespace veltrano::shell
