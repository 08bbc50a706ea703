import { describe, expect, it } from 'vitest';
import { allStale, applyCodeInput } from './code-boxes';

const empty = ['', '', '', '', '', ''];

describe('the six code boxes', () => {
  it.each([
    ['a paste of six into the first box', empty, 0, 'A1B2C3', ['A', '1', 'B', '2', 'C', '3'], 5, null],
    ['a paste of four into box 3 keeps three', empty, 3, 'WXYZ', ['', '', '', 'W', 'X', 'Y'], 5, null],
    ['a paste longer than six uses the first six', empty, 0, '12345678', ['1', '2', '3', '4', '5', '6'], 5, null],
    [
      'a character typed into a filled box spreads',
      ['a', '', '', '', '', ''],
      0,
      'ab',
      ['a', 'b', '', '', '', ''],
      1,
      null,
    ],
    ['one character moves on', empty, 2, '7', ['', '', '7', '', '', ''], 3, null],
    ['the last box does not move on', empty, 5, '9', ['', '', '', '', '', '9'], null, null],
    ['clearing a box stays', ['1', '', '', '', '', ''], 0, '', empty, null, null],
    [
      'the sixth typed character submits',
      ['1', '2', '3', '4', '5', ''],
      5,
      '6',
      ['1', '2', '3', '4', '5', '6'],
      null,
      '123456',
    ],
    [
      'a single character completing a gap submits',
      ['1', '2', '', '4', '5', '6'],
      2,
      'x',
      ['1', '2', 'x', '4', '5', '6'],
      3,
      '12x456',
    ],
  ])('%s', (_name, boxes, index, value, expectedBoxes, focus, submit) => {
    expect(applyCodeInput(boxes, index, value)).toMatchObject({ boxes: expectedBoxes, focus, submit });
  });
});

describe('the code boxes after a refused code', () => {
  const refused = ['1', '2', '3', '4', '5', '6'];
  const fresh = (count: number) => allStale().map((stale, i) => (i < count ? false : stale));

  it.each([
    ['one retyped character sends nothing', refused, allStale(), 5, '7', null],
    ['the first character retyped sends nothing while five are old', refused, fresh(0), 0, '9', null],
    ['the sixth new character sends the new code', ['9', '8', '7', '6', '5', '6'], fresh(5), 5, '4', '987654'],
  ])('%s', (_name, boxes, stale, index, value, submit) => {
    expect(applyCodeInput(boxes, index, value, stale).submit).toBe(submit);
  });

  it('a paste over the old code makes those boxes new without sending', () => {
    const result = applyCodeInput(refused, 0, '654321', allStale());
    expect(result).toMatchObject({ boxes: ['6', '5', '4', '3', '2', '1'], submit: null });
    expect(result.stale).toEqual([false, false, false, false, false, false]);
  });
});
