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

std::string dialog_script() {
  return R"JS(const call = (cmd, args) =>
    post(cmd, args).then((reply) => {
      if (!reply.ok) throw reply.error;
      return reply.value;
    });
  window.alert = (message) => {
    call('plugin:dialog|message', { message: String(message ?? ''), kind: 'info' }).catch(() => {});
  };
  window.confirm = (message) =>
    call('plugin:dialog|confirm', { message: String(message ?? ''), kind: 'info', title: null });)JS";
}

}  // namespace veltrano::shell
