export const CODE_LENGTH = 6;

export interface CodeInputResult {
  boxes: string[];
  focus: number | null; // the box to focus next, if any
  submit: string | null; // the whole code when typing completed it
}

// Input of `value` into box `index`: a longer value (a paste, or a character
// typed into a filled box) spreads over the following boxes without
// submitting; a single character moves on and submits the sixth.
export function applyCodeInput(boxes: string[], index: number, value: string): CodeInputResult {
  const next = [...boxes];
  if (value.length > 1) {
    const characters = Array.from(value).slice(0, CODE_LENGTH);
    characters.forEach((character, offset) => {
      if (index + offset < CODE_LENGTH) next[index + offset] = character;
    });
    return { boxes: next, focus: Math.min(index + characters.length - 1, CODE_LENGTH - 1), submit: null };
  }
  next[index] = value;
  const focus = value !== '' && index < CODE_LENGTH - 1 ? index + 1 : null;
  const complete = next.every((box) => box !== '');
  return { boxes: next, focus, submit: complete ? next.join('') : null };
}
