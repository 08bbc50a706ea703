import { amountOf } from '../../analytics/money';

export interface MonthBar {
  percent: number;
  showsAmount: boolean;
}

// A month's bar against the chart's scale: its share of the highest month.
// The highest month carries no amount (the scale pill names it); an empty or
// refund month draws nothing rather than an invalid height.
export function monthBar(amount: unknown, scale: unknown): MonthBar {
  const value = amountOf(amount);
  const max = amountOf(scale);
  return {
    percent: max !== 0 ? Math.min(100, Math.max(0, (value / max) * 100)) : 0,
    showsAmount: value > 0 && value < max,
  };
}
