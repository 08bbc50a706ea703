#include "shell/services/shell_open_service.h"

#include <cctype>

#include "shell/service_args.h"
#include "shell/services/unsupported_service.h"
#include "shell/shell_runtime.h"

namespace veltrano::shell {

bool is_openable_address(const std::string& address) {
  // A scheme followed by at least one word character, as the system's
  // handlers for these schemes expect.
  for (const std::string scheme : {"https://", "http://", "mailto:", "tel:"}) {
    if (address.size() > scheme.size() && address.compare(0, scheme.size(), scheme) == 0) {
      unsigned char next = address[scheme.size()];
      return std::isalnum(next) || next == '_' || next == '+';
    }
  }
  return false;
}

void ShellOpenService::handle(const ServiceCall& call, const Responder& responder) {
  if (call.command != "open") return responder.reject_message(unsupported_command(key(), call.command));
  ArgReader args(call.args, call.command);
  auto path = args.string("path");
  if (!path) return responder.reject_message(path.error().message);
  if (args.has("with")) return responder.reject_message("opening with a named program is not allowed");
  if (!is_openable_address(*path)) {
    return responder.reject_message("not allowed to open " + *path + ": only http, https, mailto and tel addresses");
  }
  if (auto opened = runtime_->open_with_default_handler(*path); !opened) {
    return responder.reject_message("failed to open " + *path + ": " + opened.error().message);
  }
  responder.resolve(nullptr);
}

std::vector<std::string> ShellOpenService::page_scripts() const {
  // Capture phase on the window: it runs before the opener's handling (which
  // listens later, bubbling) and cancels the click, so only one of the two
  // acts on a "_blank" link.
  return {R"JS(window.addEventListener('click', (event) => {
    if (event.defaultPrevented || event.button !== 0) return;
    const link = event.target instanceof Element ? event.target.closest('a') : null;
    if (!link || link.target !== '_blank' || !link.href) return;
    let url;
    try { url = new URL(link.href, document.baseURI); } catch { return; }
    if (!['http:', 'https:', 'mailto:', 'tel:'].includes(url.protocol)) return;
    event.preventDefault();
    post('plugin:shell|open', { path: url.href }).catch(() => {});
  }, true);)JS"};
}

}  // namespace veltrano::shell
