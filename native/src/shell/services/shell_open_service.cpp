#include "shell/services/shell_open_service.h"

#include <cctype>

#include "shell/control_bytes.h"
#include "shell/service_args.h"
#include "shell/services/unsupported_service.h"
#include "shell/shell_runtime.h"

namespace veltrano::shell {

bool is_openable_address(const std::string& address) {
  // The handler receives the address on its command line or over D-Bus,
  // where a NUL would cut it short and a line break start something else.
  if (has_control_byte(address)) return false;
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
  if (!carries_out(call.command)) return responder.reject(unsupported_command(key(), call.command));
  ArgReader args(call.args, call.command);
  auto path = args.string("path");
  if (!path) return responder.reject(path.error());
  if (args.has("with")) return responder.reject(Error{"not_allowed", "opening with a named program is not allowed"});
  if (!is_openable_address(*path)) {
    // The address itself is not repeated: it may hold control bytes.
    if (has_control_byte(*path)) {
      return responder.reject(Error{"not_allowed", "not allowed to open an address with a control byte"});
    }
    return responder.reject(
        Error{"not_allowed", "not allowed to open " + *path + ": only http, https, mailto and tel addresses"});
  }
  if (auto opened = runtime_->open_with_default_handler(*path); !opened) {
    return responder.reject_message("failed to open " + *path + ": " + opened.error().message);
  }
  responder.resolve(nullptr);
}

std::vector<std::string> ShellOpenService::page_scripts() const {
  // The window never leaves the application, so both the page's "_blank"
  // links and its own links to outside addresses open in the default browser.
  // "_blank" in the capture phase on the window: before the opener's handling
  // (which listens later, bubbling), and cancelled, so only one of the two
  // acts. The page's other links last, once its own handlers have had the
  // click, and never with a key held, which the opener's handling takes.
  // A frame inside the page reaches neither: its clicks stay in its document.
  return {R"JS(const outside = (link) => {
    if (!link || !link.href) return null;
    let url;
    try { url = new URL(link.href, document.baseURI); } catch { return null; }
    return ['http:', 'https:', 'mailto:', 'tel:'].includes(url.protocol) ? url.href : null;
  };
  const linkOf = (event) => (event.target instanceof Element ? event.target.closest('a') : null);
  const open = (event, address) => {
    event.preventDefault();
    post('plugin:shell|open', { path: address }).catch(() => {});
  };
  window.addEventListener('click', (event) => {
    if (event.defaultPrevented || event.button !== 0) return;
    const link = linkOf(event);
    const address = link && link.target === '_blank' ? outside(link) : null;
    if (address) open(event, address);
  }, true);
  window.addEventListener('click', (event) => {
    if (event.defaultPrevented || event.button !== 0) return;
    if (event.ctrlKey || event.shiftKey || event.metaKey || event.altKey) return;
    const link = linkOf(event);
    const inPlace = link && ['', '_self', '_top', '_parent'].includes(link.target);
    const address = inPlace ? outside(link) : null;
    if (address) open(event, address);
  });)JS"};
}

}  // namespace veltrano::shell
