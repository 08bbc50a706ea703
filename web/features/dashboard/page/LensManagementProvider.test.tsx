import { act, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { IntegrationRecord } from '@/lib/integrations/types';
import { installFakeShell, shellFailure, type FakeShell } from '@/test/fake-shell';
import { renderSignedIn, resetStorage } from '../framework/test-support/session';
import type { LensInstance } from '../framework/types';
import { SAVE_RETRY_DELAYS_MS } from './keepSaving';
import { LayoutSaveNotice } from './LayoutSaveNotice';
import { useLensManagement, type LensManagementContextValue } from './lensManagementContext';
import { LensManagementProvider } from './LensManagementProvider';

// The real integrations provider needs the account service; the lens
// framework reads only the selected KEVRA record from it.
const selection = vi.hoisted(() => ({ kevra: null as IntegrationRecord | null }));
vi.mock('@/lib/integrations/IntegrationsProvider', () => ({
  useIntegrationsContext: () => ({
    getSelectedIntegration: (platform: string) => (platform === 'kevra' ? selection.kevra : null),
  }),
}));
vi.mock('./AddLensDialog', () => ({ AddLensDialog: () => <div>add-lens dialog</div> }));

const SETTINGS = '.settings.dat';
const own: LensInstance[] = [{ instanceId: '1-own', typeId: 'roster', title: 'Mine' }];
const legacy: LensInstance[] = [{ instanceId: '1-old', typeId: 'totals', title: 'Old' }];

let shell: FakeShell;
let lenses: LensManagementContextValue;
function Probe() {
  lenses = useLensManagement();
  return (
    <>
      <input aria-label="title" />
      <textarea aria-label="notes" />
      <p>lenses: {lenses.lensInstances.map((lens) => lens.title).join(',')}</p>
    </>
  );
}
const mount = (userId: string | null) =>
  renderSignedIn(
    <LensManagementProvider>
      <Probe />
      <LayoutSaveNotice />
    </LensManagementProvider>,
    userId,
  );
const storedValue = (key: string) => shell.files.get(SETTINGS)?.[key];
const commands = (cmd: string) => shell.calls.filter((call) => call.cmd === cmd).map((call) => call.args.key);
// Holds the store's answer for one key back until the returned function is called.
function holdStoreRead(key: string): () => void {
  let release!: () => void;
  const gate = new Promise<void>((resolve) => (release = resolve));
  const bridge = (
    window as unknown as { webkit: { messageHandlers: { veltrano: { postMessage: (m: any) => Promise<unknown> } } } }
  ).webkit.messageHandlers.veltrano;
  const answer = bridge.postMessage;
  bridge.postMessage = async (message) => {
    const reply = answer(message);
    if (message.cmd === 'plugin:store|get' && message.args.key === key) await gate;
    return reply;
  };
  return release;
}

beforeEach(() => {
  resetStorage();
  shell = installFakeShell();
  selection.kevra = null;
});
afterEach(() => {
  shell.uninstall();
  vi.restoreAllMocks();
});

describe('loading a user list', () => {
  it('takes over the list kept without a user, saves it for the user and then drops both older keys', async () => {
    shell.files.set(SETTINGS, { dashboard_lens_instances: legacy, selected_lenses: ['geo'] });
    await mount('u1');
    await waitFor(() =>
      expect(commands('plugin:store|delete')).toEqual(['dashboard_lens_instances', 'selected_lenses']),
    );
    expect(lenses.lensInstances).toEqual(legacy);
    expect(shell.files.get(SETTINGS)).toEqual({ 'dashboard_lens_instances-u1': legacy });
  });

  it('turns "selected_lenses" into lenses titled with their type ids', async () => {
    shell.files.set(SETTINGS, { selected_lenses: ['totals', 'geo'] });
    await mount('u1');
    await waitFor(() => expect(storedValue('selected_lenses')).toBeUndefined());
    expect(lenses.lensInstances.map((lens) => [lens.typeId, lens.title])).toEqual([
      ['totals', 'totals'],
      ['geo', 'geo'],
    ]);
    expect(lenses.lensInstances.map((lens) => lens.instanceId.slice(-2))).toEqual(['-0', '-1']);
    // The list's own save may land after the older keys are gone.
    await waitFor(() => expect(storedValue('dashboard_lens_instances-u1')).toEqual(lenses.lensInstances));
    expect(lenses.getInstanceViews().map((view) => view.meta.name)).toEqual(['Total Revenue', 'Revenue Per Country']);
  });

  it('with a stored list of its own, ignores the older keys and still deletes them', async () => {
    shell.files.set(SETTINGS, {
      'dashboard_lens_instances-u1': own,
      dashboard_lens_instances: legacy,
      selected_lenses: ['geo'],
    });
    await mount('u1');
    await waitFor(() => expect(shell.files.get(SETTINGS)).toEqual({ 'dashboard_lens_instances-u1': own }));
    expect(lenses.lensInstances).toEqual(own);
  });

  it('a failed load keeps the list empty, saves nothing and keeps the older keys', async () => {
    shell.files.set(SETTINGS, { 'dashboard_lens_instances-u1': own, selected_lenses: ['geo'] });
    shell.failNext('plugin:store|get', 'store unreadable');
    await mount('u1');
    await act(async () => lenses.addInstance('totals'));
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(lenses.lensInstances.map((lens) => lens.typeId)).toEqual(['totals']);
    expect(commands('plugin:store|set')).toEqual([]);
    expect(commands('plugin:store|delete')).toEqual([]);
  });

  it('reports a failed clean-up of the older keys and keeps the list', async () => {
    const logged = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    shell.files.set(SETTINGS, { 'dashboard_lens_instances-u1': own, dashboard_lens_instances: legacy });
    shell.failNext('plugin:store|delete', 'store busy');
    await mount('u1');
    await waitFor(() =>
      expect(logged).toHaveBeenCalledWith('Failed to clean up legacy lens keys:', shellFailure('store busy')),
    );
    expect(lenses.lensInstances).toEqual(own);
  });
});

describe('changes of the list', () => {
  it('saves every change under the user key', async () => {
    await mount('u1');
    await waitFor(() => expect(storedValue('dashboard_lens_instances-u1')).toEqual([]));
    await act(async () => {
      lenses.addInstance('totals', '  Gross  ', { startDate: '2025-01-01', endDate: null, statuses: [] });
      lenses.addInstance('unknown-type');
    });
    const [gross, other] = lenses.lensInstances;
    expect(gross).toMatchObject({ typeId: 'totals', title: 'Gross', filters: { startDate: '2025-01-01' } });
    expect(other.title).toBe('unknown-type');
    await act(async () => {
      lenses.updateInstanceFilters(gross.instanceId, { statuses: ['option'] });
      lenses.updateInstanceState(gross.instanceId, { pinnedProjectIds: [7] });
      lenses.updateInstanceTitle(other.instanceId, 'Renamed');
    });
    await waitFor(() => expect(storedValue('dashboard_lens_instances-u1')).toEqual(lenses.lensInstances));
    expect(lenses.lensInstances[0]).toMatchObject({
      filters: { startDate: '2025-01-01', endDate: null, statuses: ['option'] },
      state: { pinnedProjectIds: [7] },
    });
    await act(async () => lenses.removeInstance(gross.instanceId));
    await waitFor(() => expect(storedValue('dashboard_lens_instances-u1')).toEqual([lenses.lensInstances[0]]));
    await act(async () => lenses.clearAllInstances());
    await waitFor(() => expect(storedValue('dashboard_lens_instances-u1')).toEqual([]));
  });

  it('signing out empties the list in memory without writing anything', async () => {
    shell.files.set(SETTINGS, { 'dashboard_lens_instances-u1': own });
    const view = await mount('u1');
    await waitFor(() => expect(screen.getByText('lenses: Mine')).toBeInTheDocument());
    await waitFor(() => expect(commands('plugin:store|set')).toHaveLength(1));
    await view.signOut();
    expect(lenses.lensInstances).toEqual([]);
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(commands('plugin:store|set')).toHaveLength(1);
    expect(storedValue('dashboard_lens_instances-u1')).toEqual(own);
  });

  it('keeps a lens added while the stored list is still loading, after the stored ones, and stores both', async () => {
    shell.files.set(SETTINGS, { 'dashboard_lens_instances-u1': own });
    const release = holdStoreRead('dashboard_lens_instances-u1');

    await mount('u1');
    await act(async () => lenses.addInstance('totals', 'Added early'));
    release();
    await waitFor(() => expect(screen.getByText('lenses: Mine,Added early')).toBeInTheDocument());
    await waitFor(() => expect(storedValue('dashboard_lens_instances-u1')).toEqual(lenses.lensInstances));
    expect(lenses.addedInstanceId).toBe(lenses.lensInstances[1].instanceId);
  });

  it("never shows or saves one user's list for another, even when the first load finishes last", async () => {
    const mineForB: LensInstance[] = [{ instanceId: '2-b', typeId: 'time', title: 'B lens' }];
    shell.files.set(SETTINGS, { 'dashboard_lens_instances-a': own, 'dashboard_lens_instances-b': mineForB });
    const releaseA = holdStoreRead('dashboard_lens_instances-a');

    const view = await mount('a');
    await view.signIn('b');
    await waitFor(() => expect(screen.getByText('lenses: B lens')).toBeInTheDocument());
    releaseA();
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(lenses.lensInstances).toEqual(mineForB);
    expect(storedValue('dashboard_lens_instances-a')).toEqual(own);
    expect(storedValue('dashboard_lens_instances-b')).toEqual(mineForB);
  });
});

describe('a failing save', () => {
  // Refuses to write the store file while `down` is set, as a shell whose
  // disk is full answers; counts the writes it refused and all it was asked for.
  function storeFile() {
    const file = { down: false, refused: 0, asked: 0 };
    const bridge = (
      window as unknown as { webkit: { messageHandlers: { veltrano: { postMessage: (m: any) => Promise<unknown> } } } }
    ).webkit.messageHandlers.veltrano;
    const answer = bridge.postMessage;
    bridge.postMessage = async (message) => {
      if (message.cmd !== 'plugin:store|save') return answer(message);
      file.asked++;
      if (!file.down) return answer(message);
      file.refused++;
      return { ok: false, error: 'No space left on device' };
    };
    return file;
  }
  const notice = () => screen.queryByRole('alert');
  const wait = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));
  // Mounted with the user's list loaded, stored back and the older keys gone.
  async function mountSettled() {
    const file = storeFile();
    shell.files.set(SETTINGS, { 'dashboard_lens_instances-u1': own });
    const view = await mount('u1');
    await waitFor(() => expect(commands('plugin:store|set')).toHaveLength(1));
    await waitFor(() => expect(commands('plugin:store|delete')).toHaveLength(2));
    await act(() => new Promise((resolve) => setTimeout(resolve, 20)));
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    file.down = true;
    return { file, view };
  }

  afterEach(() => {
    vi.useRealTimers();
  });

  it('is shown with its reason and tried again until the list is stored; the newest list is the one stored', async () => {
    const { file } = await mountSettled();
    await act(async () => lenses.addInstance('totals', 'Gross'));
    expect(file.refused).toBe(1);
    expect(notice()).toHaveTextContent('Failed to save your lens layout. Retrying...');
    expect(notice()).toHaveTextContent('No space left on device');
    await wait(SAVE_RETRY_DELAYS_MS[0]);
    expect(file.refused).toBe(2);
    await wait(SAVE_RETRY_DELAYS_MS[1]);
    expect(file.refused).toBe(3);
    expect(storedValue('dashboard_lens_instances-u1')).toEqual(own);

    // A change while retrying: its list is the one tried from now on.
    await act(async () => lenses.addInstance('geo', 'Countries'));
    expect(file.refused).toBe(4);
    file.down = false;
    await wait(SAVE_RETRY_DELAYS_MS[0]);
    expect(notice()).toBeNull();
    expect(storedValue('dashboard_lens_instances-u1')).toEqual(lenses.lensInstances);
    expect(lenses.lensInstances.map((lens) => lens.title)).toEqual(['Mine', 'Gross', 'Countries']);

    // Stored: nothing more is tried.
    const asked = file.asked;
    await wait(SAVE_RETRY_DELAYS_MS.at(-1)! * 2);
    expect(file.asked).toBe(asked);
  });

  it('is no longer tried once the user signs out', async () => {
    const { file, view } = await mountSettled();
    await act(async () => lenses.addInstance('totals'));
    expect(notice()).not.toBeNull();
    file.down = false;
    await view.signOut();
    expect(notice()).toBeNull();
    const asked = file.asked;
    await wait(SAVE_RETRY_DELAYS_MS.at(-1)! * 2);
    expect(file.asked).toBe(asked);
  });
});

describe('scope gating', () => {
  it('hides instances the share does not allow and shows them again when it does', async () => {
    const roster = { instanceId: '1', typeId: 'roster', title: 'R' };
    const totals = { instanceId: '2', typeId: 'totals', title: 'T' };
    shell.files.set(SETTINGS, { 'dashboard_lens_instances-u1': [roster, totals] });
    await mount('u1');
    await waitFor(() => expect(lenses.lensInstances).toHaveLength(2));
    const shared = { isOwner: false, scopes: ['events', 'deals'] } as IntegrationRecord;
    selection.kevra = shared;
    expect(lenses.getInstanceViews().map((view) => view.instance)).toEqual([totals]);
    selection.kevra = { ...shared, scopes: [] };
    expect(lenses.getInstanceViews()).toEqual([]);
    expect(lenses.lensInstances).toHaveLength(2);
    selection.kevra = { ...shared, isOwner: true };
    expect(lenses.getInstanceViews().map((view) => view.instance)).toEqual([roster, totals]);
  });
});

describe('keyboard', () => {
  it('"/" opens the dialog outside text fields, types inside them; Escape closes it', async () => {
    const user = userEvent.setup();
    await mount('u1');
    const dialog = () => screen.queryByText('add-lens dialog');

    await user.type(screen.getByLabelText('title'), 'a/b');
    await user.type(screen.getByLabelText('notes'), '/');
    expect(screen.getByLabelText('title')).toHaveValue('a/b');
    expect(screen.getByLabelText('notes')).toHaveValue('/');
    expect(dialog()).toBeNull();

    await user.click(document.body);
    await user.keyboard('{Control>}/{/Control}{Meta>}/{/Meta}{Alt>}/{/Alt}');
    expect(dialog()).toBeNull();

    await user.keyboard('{Escape}');
    expect(lenses.isDialogOpen).toBe(false);

    await user.keyboard('{Shift>}/{/Shift}');
    expect(dialog()).toBeInTheDocument();
    await user.keyboard('{Control>}{Escape}{/Control}');
    expect(dialog()).toBeNull();

    const pressed = new KeyboardEvent('keydown', { key: '/', bubbles: true, cancelable: true });
    act(() => void document.body.dispatchEvent(pressed));
    expect(pressed.defaultPrevented).toBe(true);
    expect(dialog()).toBeInTheDocument();
    act(() => lenses.closeDialog());
    expect(dialog()).toBeNull();
  });
});

it('useLensManagement outside its provider fails', () => {
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  expect(() => render(<Probe />)).toThrow('useLensManagement must be used within LensManagementProvider');
});
