import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { installFakeShell, type FakeShell } from '@/test/fake-shell';
import { CHANNEL_EVENT } from '../../lib/desktop/channel';
import { DesktopProvider } from '../../lib/desktop/DesktopProvider';
import { LOCAL_FILE_EVENT, LocalFileNotice, type LocalFileProblem } from './LocalFileNotice';

const SETTINGS: LocalFileProblem = {
  path: '/home/u/.local/share/ai.tirvo.veltrano/stores/.settings.dat',
  keptAs: '/home/u/.local/share/ai.tirvo.veltrano/stores/.settings.dat.corrupt-20261218T101500Z',
  reason: 'it is not a JSON object',
};
const COOKIES: LocalFileProblem = {
  path: '/home/u/.cache/ai.tirvo.veltrano/.cookies',
  keptAs: null,
  reason: 'it is not a regular file',
};

let shell: FakeShell | null = null;
afterEach(() => {
  shell?.uninstall();
  shell = null;
});

// The shell's side: answers the listen and hands back the channel the page named.
function shellThatListens() {
  shell = installFakeShell();
  let channel = -1;
  shell.handlers.set('plugin:event|listen', ({ handler }) => {
    channel = Number(String(handler).split(':')[1]);
    return 4;
  });
  let index = 0;
  return {
    listening: () => channel >= 0,
    tell: (payload: LocalFileProblem) =>
      act(() => {
        window.dispatchEvent(
          new CustomEvent(CHANNEL_EVENT, {
            detail: { id: channel, index: index++, message: { event: LOCAL_FILE_EVENT, id: 4, payload } },
          }),
        );
      }),
  };
}

const renderNotice = () =>
  render(
    <DesktopProvider>
      <LocalFileNotice />
    </DesktopProvider>,
  );

describe('LocalFileNotice', () => {
  it('shows each file the shell set aside, where it is kept, until dismissed', async () => {
    const fake = shellThatListens();
    renderNotice();
    await waitFor(() => expect(fake.listening()).toBe(true));
    expect(shell!.calls.find((call) => call.cmd === 'plugin:event|listen')?.args).toMatchObject({
      event: 'veltrano:local-file',
    });
    expect(screen.queryByRole('alert')).toBeNull();

    fake.tell(SETTINGS);
    fake.tell(COOKIES);
    const alerts = screen.getAllByRole('alert');
    expect(alerts.map((alert) => alert.textContent)).toEqual([
      '.settings.dat could not be read (it is not a JSON object) and was started afresh.' +
        `What it held is kept as ${SETTINGS.keptAs}.Dismiss`,
      `.cookies could not be read (it is not a regular file) and was started afresh.It is at ${COOKIES.path}.Dismiss`,
    ]);

    fireEvent.click(screen.getAllByRole('button', { name: 'Dismiss' })[0]);
    expect(screen.getAllByRole('alert').map((alert) => alert.textContent?.slice(0, 8))).toEqual(['.cookies']);
    fireEvent.click(screen.getByRole('button', { name: 'Dismiss' }));
    expect(screen.queryByRole('region', { name: 'Local files' })).toBeNull();
  });

  it('asks nothing in a plain browser and shows nothing', async () => {
    renderNotice();
    await act(async () => {});
    expect(screen.queryByRole('alert')).toBeNull();
  });
});
