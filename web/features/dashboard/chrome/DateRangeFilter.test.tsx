import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import { DateRangeFilter } from './DateRangeFilter';

function renderPanel(startDate: string | null = null, endDate: string | null = null) {
  const onDateRangeChange = vi.fn();
  const onClose = vi.fn();
  const view = render(
    <DateRangeFilter startDate={startDate} endDate={endDate} onDateRangeChange={onDateRangeChange} onClose={onClose} />,
  );
  const field = (name: string) => screen.getByLabelText(name) as HTMLInputElement;
  return { onDateRangeChange, onClose, field, view, user: userEvent.setup() };
}

describe('the date panel', () => {
  it('keeps digits only and moves the focus on from a full field', async () => {
    const { field, user } = renderPanel();
    await user.type(field('Start day'), '0a5');
    expect(field('Start day').value).toBe('05');
    expect(field('Start month')).toHaveFocus();
    await user.type(field('Start month'), '3');
    await user.type(field('Start year'), '2025');
    expect(field('End day')).toHaveFocus();
  });

  it('retypes a range it was opened with: each field is replaced by the keys typed into it, and Enter submits', async () => {
    const { field, user, onDateRangeChange, onClose } = renderPanel('2025-01-01', '2025-03-31');
    field('Start day').focus(); // as the header does when the panel opens
    await user.keyboard('15082025');
    expect(field('End day')).toHaveFocus();
    await user.keyboard('10102025{Enter}');
    expect(onDateRangeChange).toHaveBeenCalledWith('2025-08-15', '2025-10-10');
    expect(onClose).toHaveBeenCalledOnce();
  });

  it('submits a padded start date alone and closes', async () => {
    const { field, user, onDateRangeChange, onClose } = renderPanel();
    await user.type(field('Start day'), '1');
    await user.type(field('Start month'), '3');
    await user.type(field('Start year'), '2025');
    await user.click(screen.getByRole('button', { name: 'Submit' }));
    expect(onDateRangeChange).toHaveBeenCalledWith('2025-03-01', null);
    expect(onClose).toHaveBeenCalledOnce();
  });

  it('refuses a seven-month range and accepts six', async () => {
    const { field, user } = renderPanel('2025-01-01', '2025-07-01');
    expect(screen.getByText('Max range is 6 months')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Submit' })).toBeDisabled();
    await user.clear(field('End month'));
    await user.type(field('End month'), '06');
    expect(screen.queryByText('Max range is 6 months')).not.toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Submit' })).toBeEnabled();
  });

  it('Enter on a partial start focuses its first empty field, then submits once complete', async () => {
    const { field, user, onDateRangeChange } = renderPanel();
    await user.type(field('Start day'), '15');
    await user.type(field('Start year'), '2025{Enter}');
    expect(field('Start month')).toHaveFocus();
    expect(screen.getByText('Complete start date (DD MM YYYY)')).toBeInTheDocument();
    await user.type(field('Start month'), '08');
    await user.type(field('End day'), '10');
    await user.type(field('End month'), '03');
    await user.type(field('End year'), '2025{Enter}');
    expect(onDateRangeChange).toHaveBeenCalledWith('2025-08-15', '2025-03-10');
  });

  it('fills again when the given dates change', () => {
    const { field, view } = renderPanel('2025-03-01', null);
    expect(field('Start month').value).toBe('03');
    view.rerender(
      <DateRangeFilter startDate={null} endDate="2025-04-30" onDateRangeChange={() => {}} onClose={() => {}} />,
    );
    expect(field('Start month').value).toBe('');
    expect(field('End day').value).toBe('30');
  });

  it('Reset clears the range; Close only closes', async () => {
    const { user, onDateRangeChange, onClose, view } = renderPanel('2025-03-01', '2025-03-31');
    await user.click(screen.getByRole('button', { name: 'Reset' }));
    expect(onDateRangeChange).toHaveBeenCalledWith(null, null);
    expect(onClose).toHaveBeenCalledOnce();
    view.unmount();

    const empty = renderPanel();
    await empty.user.click(screen.getByRole('button', { name: 'Close' }));
    expect(empty.onDateRangeChange).not.toHaveBeenCalled();
    expect(empty.onClose).toHaveBeenCalledOnce();
  });
});
