#pragma once

#include <memory>

#include "shell/result.h"
#include "shell/service_args.h"
#include "shell/services/http/http_transfer.h"

namespace veltrano::shell {

// The request as the page describes it in the argument "clientConfig":
// {"method", "url", "headers": [[name, value]], "data": base64 or null}.
// The method must be one a page's fetch sends, each header a token and a
// value without line breaks, and none of the headers that frame the request;
// the URL is taken as written (the service parses and scopes it).
Result<std::unique_ptr<HttpRequest>> read_request(const ArgReader& args);

}  // namespace veltrano::shell
