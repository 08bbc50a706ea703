import { describe, expect, it } from 'vitest';
import { artistChips } from './artistPins';
import { colourSeries, timeLensFilters } from './timeSeriesData';

const artist = (id: number, name: string) => ({ id, name, total: 100 - id });
const projects = [artist(1, 'Zoe'), artist(2, 'ada'), artist(3, 'Bram'), artist(4, 'Adele')];

describe('artistChips', () => {
  it.each([
    ['', ['ada', 'Adele', 'Bram', 'Zoe']],
    ['AD', ['ada', 'Adele']],
    // The search text is not trimmed: a blank must be matched too.
    [' ad', []],
    ['x', []],
  ])('search %j gives %j in alphabetical order', (search, names) => {
    expect(artistChips(projects, search).map((chip) => chip.name)).toEqual(names);
  });

  it('puts numbered names in human order', () => {
    const numbered = [artist(1, 'Artist 10'), artist(2, 'Artist 2'), artist(3, 'Artist 1')];
    expect(artistChips(numbered, '').map((chip) => chip.name)).toEqual(['Artist 1', 'Artist 2', 'Artist 10']);
  });

  it('leaves the ranking it was given untouched', () => {
    const ranking = [...projects];
    artistChips(ranking, '');
    expect(ranking).toEqual(projects);
  });
});

describe('timeLensFilters', () => {
  it.each([
    ['no dates: no range, so the service takes its three months', null, null, [], [], { includeProjectIds: [] }],
    [
      'one date: both bounds handed on',
      '2025-03-01',
      null,
      [],
      [4],
      { startDate: '2025-03-01', endDate: null, includeProjectIds: [4] },
    ],
    [
      'statuses when chosen',
      '2025-01-01',
      '2025-02-28',
      ['option'],
      [],
      { startDate: '2025-01-01', endDate: '2025-02-28', statuses: ['option'], includeProjectIds: [] },
    ],
  ])('%s', (_, startDate, endDate, statuses, pinned, expected) => {
    expect(timeLensFilters({ startDate, endDate, statuses }, pinned)).toEqual(expected);
  });
});

describe('colourSeries', () => {
  const series = (values: number[], index: number) => ({ projectId: index, name: `A${index}`, values, total: 0 });
  const data = (all: number[][]) => ({
    months: [],
    labels: [],
    series: all.map(series),
    maxValue: 999,
    projects: [],
    selectedTotal: 0,
  });

  it('colours by position, the seventh series repeating the first colour', () => {
    const colours = colourSeries(data([[1], [1], [1], [1], [1], [1], [1]])).series.map((s) => s.color);
    expect(colours).toEqual(['#10b981', '#3b82f6', '#f59e0b', '#ef4444', '#8b5cf6', '#22d3ee', '#10b981']);
  });

  it.each([
    [
      'the largest value of any series',
      [
        [5, 40],
        [70, Number.NaN],
      ],
      70,
    ],
    ['at least 0 for only negative values', [[-5, -1]], 0],
    ['0 without series', [], 0],
  ])('recomputes maxValue as %s', (_, values, expected) => {
    expect(colourSeries(data(values)).maxValue).toBe(expected);
  });
});
