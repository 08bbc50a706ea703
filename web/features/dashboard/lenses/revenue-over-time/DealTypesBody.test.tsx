import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { MonthlyStatusRevenue } from '../../analytics/MonthlyStatusRevenueService';
import { DealTypesBody } from './DealTypesBody';
import { toDealTypesData } from './dealTypesChart';

const month = (key: string, label: string, amounts: Partial<MonthlyStatusRevenue>): MonthlyStatusRevenue => ({
  key,
  label,
  confirmed: 0,
  option: 0,
  interest: 0,
  cancelled: 0,
  total: 0,
  ...amounts,
});
const rows = [
  month('2025-03', 'Mar 2025', { confirmed: 1000, option: 200, interest: 300, cancelled: 500, total: 2000 }),
  month('2025-04', 'Apr 2025', {}),
  month('2025-05', 'May 2025', { option: 750, total: 750 }),
];

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('DealTypesBody', () => {
  it('says so when there are no months', () => {
    render(<DealTypesBody data={toDealTypesData([])} />);
    expect(screen.getByText('No data for selected period.')).toBeInTheDocument();
    expect(screen.queryByText('Total Net Revenue')).toBeNull();
  });

  it('labels only the columns below the highest, which the scale pill names', () => {
    render(<DealTypesBody data={toDealTypesData(rows)} />);
    // What the drawn chart shows; the screen readers' table repeats the figures.
    const drawn = { ignore: 'script, style, .sr-only *' };
    expect(screen.getByText('€2,750', drawn)).toBeInTheDocument();
    expect(screen.getAllByText('€2,000', drawn)).toHaveLength(1);
    expect(screen.getByText('€750', drawn)).toBeInTheDocument();
    expect(screen.queryByText('€0', drawn)).toBeNull();
    expect(screen.getAllByText('M', drawn)).toHaveLength(2);
    expect(screen.getByText('A', drawn)).toBeInTheDocument();
    expect(screen.getByText('Mar 2025', drawn)).toBeInTheDocument();
    expect(screen.getByText('May 2025', drawn)).toBeInTheDocument();
  });

  it("tells every month's figures in a table for screen readers, and names each drawn column by them", () => {
    render(<DealTypesBody data={toDealTypesData(rows)} />);
    const table = screen.getByRole('table', { name: 'Net revenue per month by event status' });
    const cells = within(table)
      .getAllByRole('row')
      .map((row) => [...row.querySelectorAll('th, td')].map((cell) => cell.textContent));
    expect(cells).toEqual([
      ['Month', 'Confirmed', 'Option', 'Interest', 'Cancelled', 'Total'],
      ['Mar 2025', '€1,000', '€200', '€300', '€500', '€2,000'],
      ['Apr 2025', '€0', '€0', '€0', '€0', '€0'],
      ['May 2025', '€0', '€750', '€0', '€0', '€750'],
    ]);
    expect(screen.getAllByTestId('deal-types-column').map((column) => column.getAttribute('aria-label'))).toEqual([
      'Mar 2025: Confirmed €1,000, Option €200, Interest €300, Cancelled €500, Total €2,000',
      'Apr 2025: Confirmed €0, Option €0, Interest €0, Cancelled €0, Total €0',
      'May 2025: Confirmed €0, Option €750, Interest €0, Cancelled €0, Total €750',
    ]);
  });

  it('shows the tooltip of a column at once when the keyboard focuses it, and hides it on leaving', () => {
    render(<DealTypesBody data={toDealTypesData(rows)} />);
    const [, , may] = screen.getAllByTestId('deal-types-column');
    const tooltip = () => screen.queryByRole('tooltip', { hidden: true });
    act(() => may.focus());
    expect(tooltip()).toHaveAttribute('aria-hidden', 'false');
    expect(tooltip()).toHaveTextContent(/^May 2025.*Total€750$/);
    act(() => may.blur());
    expect(tooltip()).toHaveAttribute('aria-hidden', 'true');
  });

  it('shows the tooltip after 200 ms of rest, restarts on a newer column and hides on leaving', () => {
    render(<DealTypesBody data={toDealTypesData(rows)} />);
    const [march, , may] = screen.getAllByTestId('deal-types-column');
    const tooltip = () => screen.queryByRole('tooltip', { hidden: true });

    fireEvent.pointerEnter(march, { clientX: 10, clientY: 50 });
    act(() => vi.advanceTimersByTime(150));
    fireEvent.pointerLeave(march);
    fireEvent.pointerEnter(may, { clientX: 30, clientY: 50 });
    act(() => vi.advanceTimersByTime(150));
    expect(tooltip()).toHaveAttribute('aria-hidden', 'true');
    act(() => vi.advanceTimersByTime(50));
    expect(tooltip()).toHaveAttribute('aria-hidden', 'false');
    expect(tooltip()).toHaveTextContent(/^May 2025Interest€0Option€750Confirmed€0Cancelled€0Total€750$/);

    fireEvent.pointerLeave(may);
    expect(tooltip()).toHaveAttribute('aria-hidden', 'true');
    fireEvent.pointerEnter(march, { clientX: 10, clientY: 50 });
    fireEvent.pointerLeave(march);
    act(() => vi.advanceTimersByTime(500));
    expect(tooltip()).toHaveAttribute('aria-hidden', 'true');
  });
});
