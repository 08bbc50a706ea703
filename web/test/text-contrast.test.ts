import { describe, expect, it } from 'vitest';
import { BAR_COLOURS, BAR_OPACITY } from '@/features/dashboard/lenses/roster/RosterRow';
import { contrastRatio, over } from './contrast';

// Text drawn over coloured grounds keeps 4.5:1 (small text, WCAG 1.4.3)
// wherever the ground's colour runs. The lens ground is zinc-800 at 20 % on
// the frame's zinc-900.
const LENS_GROUND = over('#27272a', 0.2, '#18181b');
const WHITE = '#ffffff';
const ZINC_200 = '#e4e4e7';
const ZINC_900 = '#18181b';

describe('text over coloured grounds', () => {
  it.each([
    ['a sign-in error (red 700 on red 50)', '#bf000f', '#fef2f2'],
    ...BAR_COLOURS.flatMap((colour) => [
      [`a roster name on the bar where it is ${colour}`, WHITE, over(colour, BAR_OPACITY, LENS_GROUND)],
      [
        `a roster's due-to-artist figure on the bar where it is ${colour}`,
        ZINC_200,
        over(colour, BAR_OPACITY, LENS_GROUND),
      ],
    ]),
    ['the chosen continent at the gradient start (blue 400)', ZINC_900, '#54a2ff'],
    ['the chosen continent at the gradient end (pink 400)', ZINC_900, '#fb64b6'],
  ])('%s', (_where, text, ground) => {
    expect(contrastRatio(text, ground)).toBeGreaterThanOrEqual(4.5);
  });
});
