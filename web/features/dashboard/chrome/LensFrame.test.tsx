import { render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import type { LensFilters } from '../framework/types';
import type { LensData } from '../framework/useLensData';
import { LensFrame } from './LensFrame';
import { ErrorState } from './states';
import { useLensFilterState } from './useLensFilterState';

function lensData(overrides: Partial<LensData<number>> = {}): LensData<number> {
  return {
    data: 42,
    loading: false,
    error: null,
    errorDetails: null,
    refresh: vi.fn(),
    lastCachedAt: null,
    ...overrides,
  };
}

function Lens({
  data,
  initialFilters,
  onFiltersChange,
}: {
  data: LensData<number>;
  initialFilters?: LensFilters;
  onFiltersChange?: (filters: LensFilters) => void;
}) {
  const filterState = useLensFilterState(initialFilters, onFiltersChange);
  return (
    <LensFrame
      lensData={data}
      filterState={filterState}
      title="Totals"
      onRemove={() => {}}
      defaultPeriodLabels={['Oct 2025']}
      contributedBy="Ada"
    >
      {(value) => <p>{`figure ${value}`}</p>}
    </LensFrame>
  );
}

describe('the lens frame', () => {
  it.each([
    ['loading first', { loading: true, error: 'boom' }, 'Loading data'],
    ['then a failure', { error: 'boom' }, 'boom'],
    ['an empty error text is no failure', { error: '' }, 'figure 42'],
    ['no data last', { data: null }, 'No data available'],
    ['zero is data', { data: 0 }, 'figure 0'],
  ])('%s', (_case, overrides, shown) => {
    render(<Lens data={lensData(overrides)} />);
    expect(screen.getByText(shown)).toBeInTheDocument();
    // In every state the lens keeps its name and its remove button.
    const lens = screen.getByRole('article', { name: 'Totals' });
    expect(within(lens).getByRole('heading', { name: 'Totals' })).toBeInTheDocument();
    expect(within(lens).getByRole('button', { name: 'Remove lens' })).toBeInTheDocument();
  });

  it('gives the focus back to the filter button after Apply, and keeps it there while the lens loads', async () => {
    const view = render(<Lens data={lensData()} />);
    const user = userEvent.setup();
    await user.click(screen.getByRole('button', { name: 'deal status' }));
    await user.click(screen.getByRole('button', { name: 'Confirmed' }));
    await user.click(screen.getByRole('button', { name: 'Apply' }));
    const opener = screen.getByRole('button', { name: 'deal status' });
    expect(opener).toHaveFocus();
    view.rerender(<Lens data={lensData({ loading: true })} />);
    expect(screen.getByText('Loading data')).toBeInTheDocument();
    expect(opener).toHaveFocus();
  });

  it('hands the failure details and retry to the error state', async () => {
    const data = lensData({ error: 'Request failed', errorDetails: 'HTTP 502' });
    render(<Lens data={data} />);
    expect(screen.getByText('HTTP 502')).toBeInTheDocument();
    await userEvent.setup().click(screen.getByRole('button', { name: 'Retry' }));
    expect(data.refresh).toHaveBeenCalledOnce();
  });

  it('shows no footer before a result is stored', () => {
    render(<Lens data={lensData()} />);
    expect(screen.queryByText(/Last data retrieved at/)).not.toBeInTheDocument();
    expect(screen.queryByText(/DATASET/)).not.toBeInTheDocument();
  });

  it('writes the footer from the stored time and the chosen period', () => {
    const cachedAt = new Date(2025, 9, 15, 9, 30);
    render(
      <Lens
        data={lensData({ lastCachedAt: cachedAt })}
        initialFilters={{ startDate: '2025-03-01', endDate: '2025-08-31' }}
      />,
    );
    expect(screen.getByText('DATASET: Mar 2025 - Aug 2025')).toBeInTheDocument();
    expect(screen.getByText(`Last data retrieved at ${cachedAt.toLocaleString()}`)).toBeInTheDocument();
    expect(screen.getByText('Ada')).toHaveClass('text-blue-400');
  });

  it('reports every filter change with all three fields', async () => {
    const onFiltersChange = vi.fn();
    render(
      <Lens
        data={lensData()}
        initialFilters={{ startDate: '2025-03-01', endDate: '2025-03-31' }}
        onFiltersChange={onFiltersChange}
      />,
    );
    const user = userEvent.setup();
    await user.click(screen.getByRole('button', { name: 'deal status' }));
    await user.click(screen.getByRole('button', { name: 'Confirmed' }));
    await user.click(screen.getByRole('button', { name: 'Apply' }));
    expect(onFiltersChange).toHaveBeenLastCalledWith({
      startDate: '2025-03-01',
      endDate: '2025-03-31',
      statuses: ['confirmed'],
    });

    await user.click(screen.getByRole('button', { name: 'date range' }));
    await user.click(screen.getByRole('button', { name: 'Reset' }));
    expect(onFiltersChange).toHaveBeenLastCalledWith({ startDate: null, endDate: null, statuses: ['confirmed'] });
  });
});

describe('the error state', () => {
  it('falls back to a fixed message, announced, and offers no retry without a handler', () => {
    render(<ErrorState message="" />);
    expect(screen.getByText('Failed to load data')).toBeInTheDocument();
    expect(screen.getByRole('alert')).toHaveTextContent('Failed to load data');
    expect(screen.queryByRole('button', { name: 'Retry' })).not.toBeInTheDocument();
  });
});
