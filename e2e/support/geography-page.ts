// Page-side snippets shared by the geography tests in the window and in
// Chromium. Each is the body of a function run in the page.

// Records what WebGL is asked to do, installed before any globe exists: the
// contexts created, every draw, the instance counts of instanced draws, and
// each new camera distance. Everything on the globe sits at the origin, so
// the distance is the length of the translation of any "modelViewMatrix".
export const WEBGL_PROBE = `
  if (window.__webglProbe) return true;
  const probe = { contexts: [], draws: 0, instanced: [], distances: [] };
  window.__webglProbe = probe;
  const getContext = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (type, ...rest) {
    const context = getContext.call(this, type, ...rest);
    if (context && /webgl/.test(type) && !probe.contexts.includes(context)) probe.contexts.push(context);
    return context;
  };
  const distance = (x, y, z) => {
    const value = Math.round(Math.hypot(x, y, z) * 1e4) / 1e4;
    if (probe.distances.at(-1) !== value) probe.distances.push(value);
  };
  for (const Context of [window.WebGL2RenderingContext, window.WebGLRenderingContext]) {
    if (!Context) continue;
    const proto = Context.prototype;
    const wrap = (name, before) => {
      const original = proto[name];
      if (!original) return;
      proto[name] = function (...args) {
        before(args);
        return original.apply(this, args);
      };
    };
    wrap('drawElements', () => probe.draws++);
    wrap('drawArrays', () => probe.draws++);
    const instanced = (count) => {
      probe.draws++;
      if (count > 0) probe.instanced.push(count);
      if (probe.instanced.length > 400) probe.instanced.splice(0, 200);
    };
    wrap('drawElementsInstanced', (args) => instanced(args[4]));
    wrap('drawArraysInstanced', (args) => instanced(args[3]));
    const getUniformLocation = proto.getUniformLocation;
    proto.getUniformLocation = function (program, name) {
      const location = getUniformLocation.call(this, program, name);
      if (location) location.__uniformName = name;
      return location;
    };
    wrap('uniformMatrix4fv', (args) => {
      if (args[0]?.__uniformName !== 'modelViewMatrix') return;
      const m = args[2];
      distance(m[12], m[13], m[14]);
    });
  }
  return true;`;

// The lens whose header carries `title`.
const lensOf = (title: string) =>
  `[...document.querySelectorAll('.lens-container')].find((lens) => lens.querySelector('.gradient-text')?.textContent === ${JSON.stringify(title)})`;

// The headline amount and the events count of a lens, null until it shows.
export const lensHeadline = (title: string) => `
  const lens = ${lensOf(title)};
  const headline = lens?.querySelector('.amount-xl')?.textContent;
  if (!headline) return null;
  const events = [...lens.querySelectorAll('span')].find((span) => /^\\d+ events$/.test(span.textContent))?.textContent ?? null;
  const dataset = [...lens.querySelectorAll('p, div')].find((el) => el.textContent.startsWith('DATASET: ') && el.children.length === 0)?.textContent ?? null;
  return { headline, events, dataset };`;

// The world lens's artist list, as names and their figures.
export const worldArtistList = `
  const list = document.querySelector('[data-testid="world-artists"]');
  if (!list) return null;
  return [...list.querySelectorAll('button')].map((entry) => ({
    name: entry.firstElementChild.textContent,
    figures: entry.lastElementChild.textContent,
  }));`;

export const scrollLensIntoView = (title: string) => `
  const lens = ${lensOf(title)};
  if (!lens) return false;
  lens.scrollIntoView({ block: 'start' });
  return true;`;

export const removeLens = (title: string) => `
  const lens = ${lensOf(title)};
  lens.querySelector('button[aria-label="Remove lens"]').click();
  return true;`;

// Opens the add-lens dialog with "/" and chooses the type named `name`.
export const addLens = (name: string) => `
  if (!document.querySelector('[role="dialog"]')) {
    document.body.dispatchEvent(new KeyboardEvent('keydown', { key: '/', bubbles: true }));
    return false;
  }
  const option = [...document.querySelectorAll('[role="dialog"] li button')]
    .find((button) => button.textContent.startsWith(${JSON.stringify(name)}));
  if (!option) return false;
  option.click();
  return true;`;

// Where the globe canvas is in the page and its drawing size.
export const globeCanvasBox = `
  const canvas = document.querySelector('[data-testid="globe-canvas"] canvas');
  if (!canvas) return null;
  const box = canvas.getBoundingClientRect();
  return { left: box.left, top: box.top, width: canvas.clientWidth, height: canvas.clientHeight };`;

// Statements that make the globe draw one more frame of the picture it
// already shows: the page is reported hidden and shown again, and a globe
// that can be seen again redraws. The events do not bubble, so listeners on
// the window (the account client's session refresh) never hear them.
export const ASK_GLOBE_FRAME = `
  Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
  document.dispatchEvent(new Event('visibilitychange'));
  delete document.visibilityState;
  document.dispatchEvent(new Event('visibilitychange'));`;

export const framesDrawn = `return Number(document.querySelector('[data-testid="globe-canvas"] canvas')?.dataset.framesDrawn ?? 0)`;

// Waits until the globe has drawn no frame for a second (it draws only while
// its picture changes); answers how many it drew. `run` runs a page snippet.
export async function settledGlobe(run: (body: string) => Promise<number>): Promise<number> {
  const deadline = Date.now() + 60_000;
  let last = await run(framesDrawn);
  while (Date.now() < deadline) {
    await new Promise((r) => setTimeout(r, 1_000));
    const now = await run(framesDrawn);
    if (now === last) return now;
    last = now;
  }
  throw new Error(`the globe was still drawing after 60 s (${last} frames)`);
}

export const globeCardText = `return document.querySelector('[data-testid="globe-card"]')?.textContent ?? null;`;
