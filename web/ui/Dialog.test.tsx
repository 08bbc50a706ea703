import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { Dialog } from './Dialog';

// A page with a control behind the dialog, as the dashboard and the gate have.
function Page({ onEscape }: { onEscape?: () => void }) {
  const [open, setOpen] = useState(false);
  return (
    <>
      <button type="button" onClick={() => setOpen(true)}>
        Open
      </button>
      {open && (
        <Dialog label="Things" onEscape={onEscape}>
          <input aria-label="Search" />
          <button type="button" onClick={() => setOpen(false)}>
            Close
          </button>
          <button type="button" disabled>
            Disabled
          </button>
        </Dialog>
      )}
    </>
  );
}

const control = (name: string) => screen.getByRole(name === 'Search' ? 'textbox' : 'button', { name });

async function openDialog(onEscape?: () => void) {
  const user = userEvent.setup();
  render(<Page onEscape={onEscape} />);
  await user.click(screen.getByRole('button', { name: 'Open' }));
  return user;
}

describe('Dialog', () => {
  it.each([
    ['Shift+Tab from the page behind', 'Open', true, 'Close'],
    ['Tab on the last enabled control', 'Close', false, 'Search'],
    ['Shift+Tab on the first control', 'Search', true, 'Close'],
  ])('%s stays inside the dialog', async (_case, start, backwards, expected) => {
    const user = await openDialog();
    control(start).focus();
    await user.tab({ shift: backwards });
    expect(control(expected)).toHaveFocus();
  });

  it('is announced as a modal dialog with its name', async () => {
    await openDialog();
    const dialog = screen.getByRole('dialog', { name: 'Things' });
    expect(dialog).toHaveAttribute('aria-modal', 'true');
  });

  it('calls onEscape on Escape wherever the focus is', async () => {
    const onEscape = vi.fn();
    const user = await openDialog(onEscape);
    control('Search').focus();
    await user.keyboard('{Escape}');
    control('Search').blur();
    await user.keyboard('{Escape}');
    expect(onEscape).toHaveBeenCalledTimes(2);
  });

  it('stays open on Escape without onEscape', async () => {
    const user = await openDialog();
    await user.keyboard('{Escape}');
    expect(screen.getByRole('dialog')).toBeInTheDocument();
  });

  it('gives the focus back to what held it before opening', async () => {
    const user = await openDialog();
    await user.click(control('Close'));
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(control('Open')).toHaveFocus();
  });
});
