import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import { StatusFilter } from './StatusFilter';

function renderPanel(selectedStatuses?: string[]) {
  const onChange = vi.fn();
  const onClose = vi.fn();
  render(<StatusFilter selectedStatuses={selectedStatuses} onChange={onChange} onClose={onClose} />);
  const chip = (label: string) => screen.getByRole('button', { name: label });
  return { onChange, onClose, chip, user: userEvent.setup() };
}

describe('the status panel', () => {
  it('edits a working copy and applies it in selection order', async () => {
    const { chip, user, onChange, onClose } = renderPanel(['option', 'confirmed']);
    expect(chip('Option')).toHaveAttribute('aria-pressed', 'true');
    await user.click(chip('Option'));
    await user.click(chip('Cancelled'));
    expect(onChange).not.toHaveBeenCalled();
    await user.click(screen.getByRole('button', { name: 'Apply' }));
    expect(onChange).toHaveBeenCalledWith(['confirmed', 'cancelled']);
    expect(onClose).toHaveBeenCalledOnce();
  });

  it('Select All and Deselect All switch on the full set', async () => {
    const { user } = renderPanel(['option']);
    await user.click(screen.getByRole('button', { name: 'Select All' }));
    for (const label of ['Confirmed', 'Option', 'Interest', 'Cancelled']) {
      expect(screen.getByRole('button', { name: label })).toHaveAttribute('aria-pressed', 'true');
    }
    await user.click(screen.getByRole('button', { name: 'Deselect All' }));
    expect(screen.getByRole('button', { name: 'Apply' })).toBeDisabled();
  });

  it('emptied by hand, Close keeps the applied filter', async () => {
    const { chip, user, onChange, onClose } = renderPanel(['interest']);
    await user.click(chip('Interest'));
    expect(screen.getByRole('button', { name: 'Apply' })).toBeDisabled();
    await user.click(screen.getByRole('button', { name: 'Close' }));
    expect(onChange).not.toHaveBeenCalled();
    expect(onClose).toHaveBeenCalledOnce();
  });

  it('Reset hands on the empty list', async () => {
    const { user, onChange, onClose } = renderPanel(['interest']);
    await user.click(screen.getByRole('button', { name: 'Reset' }));
    expect(onChange).toHaveBeenCalledWith([]);
    expect(onClose).toHaveBeenCalledOnce();
  });
});
