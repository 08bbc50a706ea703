import { describe, expect, it } from 'vitest';
import { cn } from './cn';

describe('cn', () => {
  it.each([
    [['px-2 py-1', 'p-4'], 'p-4'],
    [['text-zinc-500', { 'text-zinc-100': true }], 'text-zinc-100'],
    [['text-zinc-500', { 'text-zinc-100': false }], 'text-zinc-500'],
    [['a', null, false, '', undefined, ['b', ['c']]], 'a b c'],
    [['hover:bg-white/5', 'hover:bg-white/10', 'bg-black'], 'hover:bg-white/10 bg-black'],
    [['lens-container', 'custom'], 'lens-container custom'],
  ])('%j gives %j', (inputs, expected) => expect(cn(...inputs)).toBe(expected));
});
