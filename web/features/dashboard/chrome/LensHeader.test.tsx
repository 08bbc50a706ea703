import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import { LensHeader, type LensHeaderProps } from './LensHeader';

function renderHeader(props: Partial<LensHeaderProps> = {}) {
  const handlers = { onTitleSubmit: vi.fn(), onRemove: vi.fn(), onFiltersOpen: vi.fn() };
  render(<LensHeader title="Totals" editableTitle showFilters {...handlers} {...props} />);
  return { ...handlers, user: userEvent.setup() };
}

describe('the lens title', () => {
  it.each([
    ['saves the text without surrounding blanks', '  Spring tour  {Enter}', 'Spring tour'],
    ['keeps the old title for blanks only', '   {Enter}', null],
  ])('%s', async (_case, keys, saved) => {
    const { user, onTitleSubmit } = renderHeader();
    await user.click(screen.getByRole('button', { name: 'Edit title' }));
    const field = screen.getByPlaceholderText('Lens title');
    expect(field).toHaveFocus();
    await user.clear(field);
    await user.type(field, keys);
    if (saved) expect(onTitleSubmit).toHaveBeenCalledWith(saved);
    else expect(onTitleSubmit).not.toHaveBeenCalled();
    expect(screen.queryByPlaceholderText('Lens title')).not.toBeInTheDocument();
  });

  it('Escape drops the draft, and the next edit starts from the title', async () => {
    const { user, onTitleSubmit } = renderHeader();
    await user.click(screen.getByRole('button', { name: 'Edit title' }));
    await user.type(screen.getByPlaceholderText('Lens title'), ' draft{Escape}');
    expect(onTitleSubmit).not.toHaveBeenCalled();
    expect(screen.getByText('Totals')).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Edit title' }));
    expect(screen.getByPlaceholderText('Lens title')).toHaveValue('Totals');
  });

  it('offers no pencil unless the title is editable', () => {
    render(<LensHeader title="Totals" />);
    expect(screen.queryByRole('button', { name: 'Edit title' })).not.toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Remove lens' })).not.toBeInTheDocument();
  });
});

describe('the header buttons', () => {
  it('opens one panel at a time and reports each toggle', async () => {
    const { user, onFiltersOpen } = renderHeader();
    await user.click(screen.getByRole('button', { name: 'date range' }));
    expect(screen.getByText('Start date')).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'deal status' }));
    expect(screen.queryByText('Start date')).not.toBeInTheDocument();
    expect(screen.getByText('Event Status')).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'deal status' }));
    expect(screen.queryByText('Event Status')).not.toBeInTheDocument();
    expect(onFiltersOpen.mock.calls).toEqual([[true], [true], [false]]);
  });

  it('reports the panel closed when its own button closes it', async () => {
    const onStatusChange = vi.fn();
    const { user, onFiltersOpen } = renderHeader({ onStatusChange });
    await user.click(screen.getByRole('button', { name: 'deal status' }));
    await user.click(screen.getByRole('button', { name: 'Option' }));
    await user.click(screen.getByRole('button', { name: 'Apply' }));
    expect(onStatusChange).toHaveBeenCalledWith(['option']);
    expect(screen.queryByText('Event Status')).not.toBeInTheDocument();
    expect(onFiltersOpen).toHaveBeenLastCalledWith(false);
  });

  it('removes at once', async () => {
    const { user, onRemove } = renderHeader();
    await user.click(screen.getByRole('button', { name: 'Remove lens' }));
    expect(onRemove).toHaveBeenCalledOnce();
  });

  it('names the hovered button and hides the hint on leaving', async () => {
    const { user } = renderHeader();
    await user.hover(screen.getByRole('button', { name: 'deal status' }));
    expect(screen.getByRole('tooltip')).toHaveTextContent('deal status');
    await user.hover(screen.getByRole('button', { name: 'Remove lens' }));
    expect(screen.getByRole('tooltip')).toHaveTextContent('remove');
    await user.unhover(screen.getByRole('button', { name: 'Remove lens' }));
    expect(screen.queryByRole('tooltip')).not.toBeInTheDocument();
  });

  it('marks a button blue while its filter is set', () => {
    renderHeader({ startDate: '2025-03-01' });
    expect(screen.getByRole('button', { name: 'date range' })).toHaveClass('text-blue-400');
    expect(screen.getByRole('button', { name: 'deal status' })).not.toHaveClass('text-blue-400');
  });
});

describe('the header by keyboard', () => {
  it.each([
    ['date range', 'Start day', 'Start date'],
    ['deal status', 'Select All', 'Event Status'],
  ])(
    'the %s panel opens with focus inside and closes on Escape, focus back on its button',
    async (button, firstControl, panelText) => {
      const { user, onFiltersOpen } = renderHeader();
      screen.getByRole('button', { name: button }).focus();
      await user.keyboard('{Enter}');
      expect(screen.getByText(panelText)).toBeInTheDocument();
      expect(screen.getByRole('button', { name: button })).toHaveAttribute('aria-expanded', 'true');
      expect(document.activeElement).toHaveAccessibleName(firstControl);
      await user.tab();
      await user.keyboard('{Escape}');
      expect(screen.queryByText(panelText)).not.toBeInTheDocument();
      expect(screen.getByRole('button', { name: button })).toHaveFocus();
      expect(onFiltersOpen).toHaveBeenLastCalledWith(false);
    },
  );

  it('gives the focus back to the status button when Apply closes the panel', async () => {
    const onStatusChange = vi.fn();
    const { user } = renderHeader({ onStatusChange });
    screen.getByRole('button', { name: 'deal status' }).focus();
    await user.keyboard('{Enter}');
    screen.getByRole('button', { name: 'Interest' }).focus();
    await user.keyboard('{Enter}');
    screen.getByRole('button', { name: 'Apply' }).focus();
    await user.keyboard('{Enter}');
    expect(onStatusChange).toHaveBeenCalledWith(['interest']);
    expect(screen.getByRole('button', { name: 'deal status' })).toHaveFocus();
  });

  it('names the focused button in the hint', async () => {
    const { user } = renderHeader();
    await user.tab();
    await user.tab();
    expect(screen.getByRole('button', { name: 'date range' })).toHaveFocus();
    expect(screen.getByRole('tooltip')).toHaveTextContent('date range');
  });

  it.each([
    ['Enter saves', 'Spring tour{Enter}'],
    ['Escape cancels', 'Spring tour{Escape}'],
  ])('the title edit: %s and the focus returns to the pencil', async (_case, keys) => {
    const { user } = renderHeader();
    screen.getByRole('button', { name: 'Edit title' }).focus();
    await user.keyboard('{Enter}');
    await user.keyboard(`{Control>}a{/Control}${keys}`);
    expect(screen.queryByPlaceholderText('Lens title')).not.toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Edit title' })).toHaveFocus();
  });
});

describe('the summary row', () => {
  it('shows the statuses in selection order and both dates', () => {
    const { container } = render(
      <LensHeader
        title="Totals"
        startDate="2025-03-01"
        endDate="2025-05-31"
        selectedStatuses={['interest', 'confirmed']}
      />,
    );
    expect(screen.getByText('Deal Status')).toBeInTheDocument();
    const marks = [...container.querySelectorAll('[data-status]')].map(
      (mark) => mark.className.match(/gradient-\w+/)?.[0],
    );
    expect(marks).toEqual(['gradient-interest', 'gradient-confirmed']);
    const long = (date: Date) => date.toLocaleDateString(undefined, { year: 'numeric', month: 'long', day: 'numeric' });
    expect(screen.getByText(`${long(new Date(2025, 2, 1))} - ${long(new Date(2025, 4, 31))}`)).toBeInTheDocument();
  });

  it('is absent with one date alone and no statuses', () => {
    render(<LensHeader title="Totals" startDate="2025-03-01" />);
    expect(screen.queryByText('Deal Status')).not.toBeInTheDocument();
  });
});
