import { AppError } from '../errors/AppError';
import { fetch as shellFetch } from '../desktop/http';
import { hasShellBridge } from '../desktop/invoke';
import { ACCOUNT_SERVICE_URL } from '../settings';

const ACCOUNT_SERVICE_BASE = `${ACCOUNT_SERVICE_URL.replace(/\/+$/, '')}/`;

// The fetch of the account-service client. In the desktop window the
// service's requests go through the shell's HTTP service: the web view's own
// networking opens a new connection for every POST (every server function
// is one), which at a distance costs a handshake per call, two over TLS,
// while the shell keeps its connections to the service open. Everything
// else, and everything outside the window, takes the page's own fetch.
export async function accountServiceFetch(input: RequestInfo | URL, init?: RequestInit): Promise<Response> {
  const url = typeof input === 'string' ? input : input instanceof URL ? input.href : null;
  if (url === null || !url.startsWith(ACCOUNT_SERVICE_BASE) || !hasShellBridge()) {
    return globalThis.fetch(input, init);
  }
  try {
    return await shellFetch(url, init);
  } catch (failure) {
    // A request that got no answer fails as the page's own fetch fails, so
    // that the client library tells it apart from an answer as it always has.
    if (failure instanceof AppError) throw new TypeError(`Load failed: ${failure.message}`, { cause: failure });
    throw failure;
  }
}
