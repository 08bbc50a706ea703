import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { signInWithCode, uniqueEmail } from '@/test/accountSession';
import { installFakeShell, shellFailure, type FakeShell } from '@/test/fake-shell';
import { startStandin, type RunningStandin } from '@/test/standin';
import { formatLongDate } from './longDate';

const SETTINGS = '.settings.dat';
const NO_ROW = {
  code: 'PGRST116',
  details: 'The result contains 0 rows',
  hint: null,
  message: 'JSON object requested, multiple (or no) rows returned',
};

describe('formatLongDate', () => {
  it.each([
    { text: new Date(2025, 0, 5, 0, 0, 1).toISOString(), shown: 'January 5, 2025' },
    { text: new Date(2025, 0, 5, 23, 59, 59).toISOString(), shown: 'January 5, 2025' },
    { text: new Date(2024, 11, 31, 12).toISOString(), shown: 'December 31, 2024' },
    { text: 'soon', shown: 'soon' },
  ])('$text reads $shown in the local time zone', ({ text, shown }) => {
    expect(formatLongDate(text)).toBe(shown);
  });
});

// The page through the real desktop and account providers, reading the
// member record from the stand-in with the real client. The settings are
// read when the modules load, so they are imported once the stand-in runs.
describe('SettingsPage', () => {
  let standin: RunningStandin;
  let modules: Awaited<ReturnType<typeof load>>;
  let shell: FakeShell | null = null;
  let memberCreatedAt: string;

  async function load() {
    const [client, auth, desktop, page] = await Promise.all([
      import('../../lib/auth/client'),
      import('../../lib/auth/AuthProvider'),
      import('../../lib/desktop/DesktopProvider'),
      import('./SettingsPage'),
    ]);
    return { ...client, ...auth, ...desktop, ...page };
  }

  beforeAll(async () => {
    standin = await startStandin();
    process.env.ACCOUNT_SERVICE_URL = standin.accountUrl;
    process.env.ACCOUNT_SERVICE_PUBLIC_KEY = standin.anonKey;
    modules = await load();
    await modules.authReady;
    const user = await signInWithCode(modules.centralAuthClient, standin, uniqueEmail('settings'));
    const { data } = await modules.centralAuthClient.from('members').select('*').eq('id', user.id).single();
    memberCreatedAt = (data as { created_at: string }).created_at;
  });
  afterAll(async () => {
    await standin?.stop();
  });
  afterEach(async () => {
    vi.useRealTimers();
    vi.restoreAllMocks();
    shell?.uninstall();
    shell = null;
    await standin.clearSwitches();
  });

  function desktopShell(): FakeShell {
    shell = installFakeShell();
    shell.handlers.set('plugin:app|version', () => '0.2.12');
    shell.handlers.set('plugin:updater|check', () => null);
    shell.handlers.set('plugin:process|restart', () => null);
    return shell;
  }

  // The feed offers version 0.3.0, which this copy may or may not install itself.
  function offerRelease(fake: FakeShell, installable: boolean): FakeShell {
    fake.handlers.set('plugin:updater|check', () => ({
      rid: 1,
      currentVersion: '0.2.12',
      version: '0.3.0',
      date: null,
      body: null,
      rawJson: {},
      installable,
    }));
    return fake;
  }

  function renderPage() {
    const { DesktopProvider, AuthProvider, SettingsPage } = modules;
    return render(
      <DesktopProvider>
        <AuthProvider>
          <SettingsPage appName="Veltrano" />
        </AuthProvider>
      </DesktopProvider>,
    );
  }

  const field = (label: string) => screen.getByText(label).nextElementSibling?.textContent;
  const cardTitles = () => screen.getAllByRole('heading', { level: 2 }).map((heading) => heading.textContent);

  it.each([
    { name: 'plain browser: the profile alone', desktop: false, memberRow: true, cards: ['Profile Information'] },
    {
      name: 'desktop shell: profile, updates, troubleshooting',
      desktop: true,
      memberRow: true,
      cards: ['Profile Information', 'Updates', 'Troubleshooting'],
    },
    {
      name: 'no members row: the profile with what is known',
      desktop: true,
      memberRow: false,
      cards: ['Profile Information', 'Updates', 'Troubleshooting'],
    },
  ])('$name', async ({ desktop, memberRow, cards }) => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    if (desktop) desktopShell();
    if (!memberRow) await standin.setSwitches([{ path: '/rest/v1/members', status: 406, body: NO_ROW }]);
    renderPage();
    await screen.findByText('Account');
    expect(screen.getByText('Manage your account')).toBeInTheDocument();
    expect(cardTitles()).toEqual(cards);
    const session = (await modules.centralAuthClient.auth.getSession()).data.session!;
    expect(field('Email')).toBe(session.user.email);
    expect(field('User ID')).toBe(session.user.id);
    expect(field('Member Since')).toBe(memberRow ? formatLongDate(memberCreatedAt) : 'Not available');
    expect(field('Member Since')).toMatch(memberRow ? /^[A-Z][a-z]+ \d{1,2}, \d{4}$/ : /.*/);
    if (!memberRow)
      expect(error).toHaveBeenCalledWith('Failed to fetch member:', expect.objectContaining({ code: 'PGRST116' }));
    if (desktop) await waitFor(() => expect(field('Current Version')).toBe('0.2.12'));
  });

  it('keeps the spinner while the member record loads', async () => {
    await standin.setSwitches([{ path: '/rest/v1/members', hang: true }]);
    renderPage();
    await waitFor(async () => expect(await standin.requests('/rest/v1/members')).not.toHaveLength(0));
    expect(screen.getByRole('status', { name: 'Loading' })).toBeInTheDocument();
    expect(screen.queryByText('Account')).toBeNull();
    await standin.clearSwitches();
    await screen.findByText('Account');
  });

  it('shows "Loading..." until the version arrives, and "Not available" when it cannot', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    desktopShell().failNext('plugin:app|version', 'no version');
    renderPage();
    await screen.findByText('Account');
    await waitFor(() => expect(field('Current Version')).toBe('Not available'));
    expect(error).toHaveBeenCalledWith('Failed to get app version:', shellFailure('no version'));
  });

  it('shows the up-to-date sentence for 4 seconds beside the check, which keeps the focus', async () => {
    desktopShell();
    renderPage();
    const check = await screen.findByRole('button', { name: 'Check for Updates' });
    vi.useFakeTimers();
    check.focus();
    fireEvent.click(check);
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(screen.getByText('You are on the latest version of Veltrano')).toBeInTheDocument();
    expect(document.activeElement).toBe(check);
    await act(() => vi.advanceTimersByTimeAsync(3_999));
    expect(screen.getByText('You are on the latest version of Veltrano')).toBeInTheDocument();
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(screen.queryByText('You are on the latest version of Veltrano')).toBeNull();
    expect(document.activeElement).toBe(check);
  });

  it.each([
    { name: 'it can install: the install button', installable: true },
    { name: 'its folder cannot be replaced: the package manager instead, nothing to press', installable: false },
  ])('a newer release where $name', async ({ installable }) => {
    offerRelease(desktopShell(), installable);
    renderPage();
    fireEvent.click(await screen.findByRole('button', { name: 'Check for Updates' }));
    await waitFor(() => expect(field('New Version Available')).toBe('0.3.0'));
    const note = screen.queryByText(/can't update itself where it is installed/);
    expect(screen.queryByRole('button', { name: 'Install Update & Restart' }) !== null).toBe(installable);
    expect(note?.textContent ?? null).toBe(
      installable
        ? null
        : "This copy of Veltrano can't update itself where it is installed. If it was installed for all users, update it with your system's package manager.",
    );
  });

  it('after a refused installation keeps the refusal and offers the check, not the same installation again', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const fake = offerRelease(desktopShell(), true);
    const refusal = 'The update was refused: it is signed for version 0.1.0, but the feed offered 0.3.0';
    fake.failNext('plugin:updater|download_and_install', refusal, 'update_refused');
    renderPage();
    fireEvent.click(await screen.findByRole('button', { name: 'Check for Updates' }));
    fireEvent.click(await screen.findByRole('button', { name: 'Install Update & Restart' }));
    expect(await screen.findByRole('alert')).toHaveTextContent(refusal);
    expect(screen.queryByRole('button', { name: 'Install Update & Restart' })).toBeNull();
    expect(screen.getByRole('button', { name: 'Check for Updates' })).toBeInTheDocument();
  });

  it.each([
    { name: 'clears the store file and local storage', failing: false },
    { name: 'goes on when neither can be cleared', failing: true },
  ])('reset: $name, reports success and restarts 1.5 s later', async ({ failing }) => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const fake = desktopShell();
    fake.files.set(SETTINGS, { 'confirmed-integrations-u1': ['kevra'], 'dashboard_lens_instances-u1': [] });
    localStorage.setItem('lens-cache-data', '{}');
    if (failing) {
      fake.failNext('plugin:store|clear', 'disk full');
      vi.spyOn(Storage.prototype, 'clear').mockImplementation(() => {
        throw new Error('storage locked');
      });
    }
    renderPage();
    fireEvent.click(await screen.findByRole('button', { name: 'Reset App Data' }));
    expect(screen.getByText(/^Are you sure\? This will clear all local data/)).toBeInTheDocument();
    vi.useFakeTimers();
    fireEvent.click(screen.getByRole('button', { name: 'Yes, Reset Everything' }));
    expect(screen.getByRole('button', { name: /Resetting\.\.\./ })).toBeDisabled();
    expect(screen.getByRole('button', { name: 'Cancel' })).toBeDisabled();

    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(screen.getByText('App data cleared. Restarting...')).toBeInTheDocument();
    expect(screen.queryByText(/^Are you sure\?/)).toBeNull();
    expect(screen.queryByRole('alert')).toBeNull();
    if (failing) {
      expect(warn).toHaveBeenCalledWith('Failed to clear settings store:', shellFailure('disk full'));
      expect(warn).toHaveBeenCalledWith(
        'Failed to clear localStorage:',
        expect.objectContaining({ message: 'storage locked' }),
      );
    } else {
      expect(fake.files.get(SETTINGS)).toEqual({});
      expect(localStorage.length).toBe(0);
      expect(warn).not.toHaveBeenCalled();
    }

    const restarts = () => fake.calls.filter((call) => call.cmd === 'plugin:process|restart').length;
    await act(() => vi.advanceTimersByTimeAsync(1_499));
    expect(restarts()).toBe(0);
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(restarts()).toBe(1);
  });
});
