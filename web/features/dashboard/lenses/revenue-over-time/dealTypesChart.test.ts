import { describe, expect, it } from 'vitest';
import type { MonthlyStatusRevenue } from '../../analytics/MonthlyStatusRevenueService';
import { monthBar } from '../shared/monthBar';
import { monthInitial, statusSegments, toDealTypesData } from './dealTypesChart';

function month(key: string, amounts: Partial<Omit<MonthlyStatusRevenue, 'key' | 'label'>>): MonthlyStatusRevenue {
  return { key, label: key, confirmed: 0, option: 0, interest: 0, cancelled: 0, total: 0, ...amounts };
}

// A month's column as the chart draws it: its bar against the highest month, stacked by status.
const percents = (row: MonthlyStatusRevenue, maxTotal: number) => {
  const bar = monthBar(row.total, maxTotal);
  return {
    stack: bar.percent,
    segments: statusSegments(row).map((segment) => [segment.status, segment.percent, segment.edged]),
    showsAmount: bar.showsAmount,
  };
};

describe('deal-types columns', () => {
  it.each([
    [
      'the highest month fills the column and carries no amount',
      month('2025-03', { confirmed: 600, option: 200, interest: 100, cancelled: 100, total: 1000 }),
      1000,
      {
        stack: 100,
        segments: [
          ['confirmed', 60, true],
          ['option', 20, true],
          ['interest', 10, true],
          ['cancelled', 10, true],
        ],
        showsAmount: false,
      },
    ],
    [
      'a lower month is its share of the highest and shows its amount',
      month('2025-04', { confirmed: 250, total: 250 }),
      1000,
      {
        stack: 25,
        segments: [
          ['confirmed', 100, true],
          ['option', 0, false],
          ['interest', 0, false],
          ['cancelled', 0, false],
        ],
        showsAmount: true,
      },
    ],
    [
      'other statuses leave the top of the stack empty',
      month('2025-05', { option: 300, total: 500 }),
      1000,
      {
        stack: 50,
        segments: [
          ['confirmed', 0, false],
          ['option', 60, true],
          ['interest', 0, false],
          ['cancelled', 0, false],
        ],
        showsAmount: true,
      },
    ],
    [
      'a segment of 1 % or less gets no top edge',
      month('2025-06', { confirmed: 990, interest: 10, total: 1000 }),
      1000,
      {
        stack: 100,
        segments: [
          ['confirmed', 99, true],
          ['option', 0, false],
          ['interest', 1, false],
          ['cancelled', 0, false],
        ],
        showsAmount: false,
      },
    ],
    [
      'an empty month among others: empty column, no amount',
      month('2025-07', {}),
      1000,
      {
        stack: 0,
        segments: [
          ['confirmed', 0, false],
          ['option', 0, false],
          ['interest', 0, false],
          ['cancelled', 0, false],
        ],
        showsAmount: false,
      },
    ],
    [
      'no revenue anywhere: nothing divides by zero',
      month('2025-08', {}),
      0,
      {
        stack: 0,
        segments: [
          ['confirmed', 0, false],
          ['option', 0, false],
          ['interest', 0, false],
          ['cancelled', 0, false],
        ],
        showsAmount: false,
      },
    ],
    [
      'amounts that are not numbers count 0',
      month('2025-09', { confirmed: Number.NaN, option: undefined as unknown as number, total: 400 }),
      800,
      {
        stack: 50,
        segments: [
          ['confirmed', 0, false],
          ['option', 0, false],
          ['interest', 0, false],
          ['cancelled', 0, false],
        ],
        showsAmount: true,
      },
    ],
  ])('%s', (_case, row, maxTotal, expected) => {
    expect(percents(row, maxTotal)).toEqual(expected);
  });

  it('keeps the rows and takes the largest and the summed totals, never a negative scale', () => {
    const rows = [
      month('2025-01', { total: 300 }),
      month('2025-02', { total: Number.NaN }),
      month('2025-03', { total: 700 }),
    ];
    expect(toDealTypesData(rows)).toEqual({ rows, maxTotal: 700, grandTotal: 1000 });
    expect(toDealTypesData([month('2025-01', { total: -50 })])).toMatchObject({ maxTotal: 0, grandTotal: -50 });
    expect(toDealTypesData([])).toEqual({ rows: [], maxTotal: 0, grandTotal: 0 });
  });

  it.each([
    ['2025-01', 'J'],
    ['2025-03', 'M'],
    ['2025-09', 'S'],
    ['2024-12', 'D'],
  ])('month %s is marked %s', (key, initial) => {
    expect(monthInitial(key)).toBe(initial);
  });
});
