export const CODE_LENGTH = 6;

export interface CodeInputResult {
  boxes: string[];
  // Boxes still holding a character of a code the service refused.
  stale: boolean[];
  focus: number | null; // the box to focus next, if any
  submit: string | null; // the whole code when typing completed it
}

export const noneStale = (): boolean[] => Array(CODE_LENGTH).fill(false);
export const allStale = (): boolean[] => Array(CODE_LENGTH).fill(true);

// Input of `value` into box `index`: a longer value (a paste, or a character
// typed into a filled box) spreads over the following boxes without
// submitting; a single character moves on and submits the sixth. Every box
// written is no longer stale, and a code is submitted only once no box is:
// after a refused code, correcting one character does not send the old five
// with it.
export function applyCodeInput(
  boxes: string[],
  index: number,
  value: string,
  stale: boolean[] = noneStale(),
): CodeInputResult {
  const next = [...boxes];
  const nextStale = [...stale];
  const write = (at: number, character: string) => {
    next[at] = character;
    nextStale[at] = false;
  };
  if (value.length > 1) {
    const characters = Array.from(value).slice(0, CODE_LENGTH);
    characters.forEach((character, offset) => {
      if (index + offset < CODE_LENGTH) write(index + offset, character);
    });
    return {
      boxes: next,
      stale: nextStale,
      focus: Math.min(index + characters.length - 1, CODE_LENGTH - 1),
      submit: null,
    };
  }
  write(index, value);
  const focus = value !== '' && index < CODE_LENGTH - 1 ? index + 1 : null;
  const complete = next.every((box) => box !== '') && !nextStale.some(Boolean);
  return { boxes: next, stale: nextStale, focus, submit: complete ? next.join('') : null };
}
