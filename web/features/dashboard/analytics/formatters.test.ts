import { describe, expect, it } from 'vitest';
import { ChartFormatter, formatCurrency } from './formatters';
import { formatPercent, RosterFormatter } from './RosterFormatter';
import { TotalsFormatter } from './TotalsFormatter';

describe('formatCurrency', () => {
  it.each([
    [0, '€0'],
    [-0, '€0'],
    [1234.49, '€1,234'],
    [1234.5, '€1,235'],
    [2.5, '€3'],
    [-1234.5, '-€1,235'],
    [-0.4, '-€0'],
    [1_000_000_000, '€1,000,000,000'],
  ])('%d gives %s', (amount, text) => {
    // The formatters that carry the operation under their own name write the same.
    for (const format of [
      formatCurrency,
      ChartFormatter.formatCurrency,
      TotalsFormatter.formatCurrency,
      RosterFormatter.formatCurrency,
    ]) {
      expect(format(amount)).toBe(text);
    }
  });
});

describe('formatPercent', () => {
  it.each([
    [61.7, '61.7%'],
    [12.25, '12.3%'],
    [(1234 / 2000) * 100, '61.7%'],
    [(23 / 80) * 100, '28.8%'], // 28.749999999999996 in binary
    [150, '150.0%'],
    [-12.25, '-12.2%'],
  ])('%d gives %s', (value, text) => {
    expect(formatPercent(value)).toBe(text);
  });
});
