/*
 * Supplies, as JavaScript text, the click listener that turns qualifying link clicks into
 * `plugin:opener|open_url` calls. Addresses are made absolute against the document's base, and a
 * refused call is swallowed, so it raises no unhandled rejection.
 */
#include "shell/services/page_script_service.h"

namespace veltrano::shell {

std::string opener_link_script() {
  return R"JS(document.addEventListener('click', (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey) return;
    const link = event.target instanceof Element ? event.target.closest('a') : null;
    if (!link || !link.href) return;
    if (link.target !== '_blank' && !event.ctrlKey && !event.shiftKey) return;
    let url;
    try { url = new URL(link.href, document.baseURI); } catch { return; }
    if (!['http:', 'https:', 'mailto:', 'tel:'].includes(url.protocol)) return;
    event.preventDefault();
    post('plugin:opener|open_url', { url: url.href }).catch(() => {});
  });)JS";
}

}  // namespace veltrano::shell
