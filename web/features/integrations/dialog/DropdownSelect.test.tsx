import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { DropdownSelect } from './DropdownSelect';

const OPTIONS = [
  { value: 'kevra', label: 'KEVRA' },
  { value: 'openai', label: 'OpenAI' },
  { value: 'stripe', label: 'Stripe' },
];

function Harness({ onChange }: { onChange: (value: string) => void }) {
  const [value, setValue] = useState('openai');
  return (
    <DropdownSelect
      value={value}
      options={OPTIONS}
      placeholder="Select a platform"
      onChange={(next) => {
        setValue(next);
        onChange(next);
      }}
    />
  );
}

describe('DropdownSelect by keyboard', () => {
  it('opens on the arrow keys at the current option, moves with them and chooses with Enter', async () => {
    const onChange = vi.fn();
    const user = userEvent.setup();
    render(<Harness onChange={onChange} />);
    const trigger = screen.getByRole('button', { name: 'OpenAI' });
    trigger.focus();
    await user.keyboard('{ArrowDown}');
    expect(trigger).toHaveAttribute('aria-expanded', 'true');
    const option = (name: string) => screen.getAllByRole('button', { name }).at(-1)!;
    expect(option('OpenAI')).toHaveFocus();
    await user.keyboard('{ArrowDown}{ArrowDown}');
    expect(option('Stripe')).toHaveFocus();
    await user.keyboard('{Home}{ArrowUp}');
    expect(option('KEVRA')).toHaveFocus();
    await user.keyboard('{Enter}');
    expect(onChange).toHaveBeenCalledWith('kevra');
    expect(screen.getByRole('button', { name: 'KEVRA' })).toHaveAttribute('aria-expanded', 'false');
    expect(screen.getByRole('button', { name: 'KEVRA' })).toHaveFocus();
  });

  it('ArrowUp opens at the last option; Escape closes and gives the focus back', async () => {
    const onChange = vi.fn();
    const user = userEvent.setup();
    render(<Harness onChange={onChange} />);
    const trigger = screen.getByRole('button', { name: 'OpenAI' });
    trigger.focus();
    await user.keyboard('{ArrowUp}');
    expect(screen.getByRole('button', { name: 'Stripe' })).toHaveFocus();
    await user.keyboard('{Escape}');
    expect(trigger).toHaveAttribute('aria-expanded', 'false');
    expect(trigger).toHaveFocus();
    expect(onChange).not.toHaveBeenCalled();
  });
});
