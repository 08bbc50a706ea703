import type { CommissionMonth } from '../../analytics/AgencyCommissionService';

export interface CommissionColumn {
  barPercent: number;
  showsAmount: boolean;
}

const amountOf = (value: unknown) => (typeof value === 'number' && Number.isFinite(value) ? value : 0);

// A month's bar against the scale the lens was given, which stays the
// unfiltered monthly maximum while pins narrow the figures.
export function commissionColumn(month: Pick<CommissionMonth, 'commission'>, maxCommission: number): CommissionColumn {
  const commission = amountOf(month.commission);
  const max = amountOf(maxCommission);
  return {
    barPercent: max !== 0 ? Math.min(100, Math.max(0, (commission / max) * 100)) : 0,
    showsAmount: commission > 0 && commission < max,
  };
}
