#pragma once

// What both subjects of the start-up benchmark carry, word for word: a
// document-start script that notes the wall-clock time (ms since the epoch,
// the clock the benchmark's exec time is read from) at which the page
// framework's runtime publishes `window.next`, and the read-out the program
// polls for. The poll's own delay does not enter the figure.
namespace veltrano::bench {

inline constexpr const char* NEXT_PROBE_SCRIPT = R"JS(
(() => {
  let value;
  Object.defineProperty(window, 'next', {
    configurable: true,
    enumerable: true,
    get() { return value; },
    set(next) {
      value = next;
      if (window.__benchNextAt === undefined) window.__benchNextAt = performance.timeOrigin + performance.now();
    },
  });
})();
)JS";

// Body of an async function; null until the runtime has run.
inline constexpr const char* NEXT_PROBE_READ = "return window.__benchNextAt ?? null;";

constexpr unsigned PROBE_POLL_MS = 100;

// The line each program prints once, on standard output.
inline constexpr const char* NEXT_PROBE_LINE_PREFIX = "next-at ";

}  // namespace veltrano::bench
