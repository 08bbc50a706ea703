#pragma once

#include <string>

#include "context/url_pattern.h"
#include "shell/result.h"
#include "shell/service.h"

namespace veltrano::shell {

// Whether the HTTP service may reach `url`: no deny entry of the call's
// scopes matches it and some allow entry does. Entries are {"url": pattern}.
// `shown` is the address as the page wrote it, for the refusal text.
Status check_url_scope(const CallScopes& scopes, const context::UrlParts& url, const std::string& shown);

std::string scope_refusal(const std::string& url);

}  // namespace veltrano::shell
