'use client';

import { ArrowRightStartOnRectangleIcon, CheckIcon, KeyIcon, ShieldCheckIcon } from '@heroicons/react/24/outline';
import { useEffect, useId, useRef, type FormEvent } from 'react';
import { useAppConfig } from '../../../lib/app-config/AppConfigProvider';
import { useAuth } from '../../../lib/auth/AuthProvider';
import { TopBar } from '../../../ui/TopBar';
import { cn } from '../../../ui/cn';
import { Dialog } from '../../../ui/Dialog';
import { findPlatform } from '../../../lib/integrations/platforms';
import { CandidateButton } from './CandidateButton';
import { DropdownSelect } from './DropdownSelect';
import { useConnectIntegration } from './useConnectIntegration';

export interface IntegrationsModalProps {
  isOpen: boolean;
  onClose: () => void;
  requiredIntegrations: string[];
  onIntegrationComplete: (platform: string) => void | Promise<void>;
  lightMode?: boolean;
}

const platformName = (id: string) => findPlatform(id)?.name ?? id;

export function IntegrationsModal({
  isOpen,
  onClose,
  requiredIntegrations,
  onIntegrationComplete,
  lightMode = false,
}: IntegrationsModalProps) {
  const { signOut } = useAuth();
  const { appConfig } = useAppConfig();
  const appName = appConfig?.name || 'this app';
  const dialog = useConnectIntegration(requiredIntegrations, onIntegrationComplete, isOpen);
  const { platform, mode, candidates, remaining, allDone, busy, error } = dialog;
  const titleId = useId();
  const keyField = useRef<HTMLInputElement>(null);

  // "I am the API key manager" leads straight to the key field, and a refused
  // key leaves the focus there (the main button loses it while busy).
  useEffect(() => {
    if (mode === 'own') keyField.current?.focus();
  }, [mode, error]);

  if (!isOpen) return null;

  const subtle = lightMode ? 'text-gray-600' : 'text-white/70';
  const box = lightMode ? 'border-amber-100 bg-amber-50/80' : 'border-white/10 bg-white/5';
  const boxTitle = cn('text-sm font-medium', lightMode ? 'text-amber-800' : 'text-white/80');
  const boxText = cn('text-xs', lightMode ? 'text-amber-600' : 'text-white/50');
  const managerPill = (strength: string) =>
    cn(
      'rounded-full border px-3 py-1 text-xs',
      lightMode
        ? 'border-gray-200 text-gray-500 hover:border-gray-300 hover:text-gray-700'
        : `border-white/10 ${strength} hover:border-white/20 hover:text-white/60`,
    );
  const mainButton = cn(
    'w-full rounded-lg p-4 text-sm font-extrabold disabled:opacity-20',
    lightMode ? 'bg-gray-900 text-white hover:bg-gray-800' : 'bg-gray-200 text-gray-900 hover:bg-white',
  );
  const mainDisabled =
    busy || !platform || (mode === 'own' && !dialog.apiKey) || (mode === 'shared' && !dialog.chosenId);
  const showActions = !(platform && mode === 'shared' && candidates.length === 0);
  // Enter in the key field connects, as the main button does.
  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (!mainDisabled) void dialog.connect();
  };

  // While it is open the dialog is all the window shows: it is the page's main content.
  return (
    <main
      className={cn('fixed inset-0 z-50 flex p-12', lightMode ? 'bg-white/50' : 'bg-zinc-900')}
      style={{
        backgroundImage: `linear-gradient(${lightMode ? 'rgb(229 231 235 / 0.6)' : 'rgb(63 63 70 / 0.2)'} 1px, transparent 1px), linear-gradient(90deg, ${lightMode ? 'rgb(229 231 235 / 0.6)' : 'rgb(63 63 70 / 0.2)'} 1px, transparent 1px)`,
        backgroundSize: '80px 80px',
      }}
    >
      <Dialog
        labelledBy={titleId}
        onEscape={allDone ? onClose : undefined}
        className={cn(
          'flex flex-1 items-center justify-center overflow-y-auto rounded-[14px] border border-white/[0.03] shadow-2xl',
          lightMode ? 'bg-white' : 'bg-zinc-900',
        )}
      >
        {/* The window keeps its own controls, within the keyboard's reach, while the dialog is all it
            shows; the bar lies in the padding. */}
        <TopBar variant="minimal" darkMode={!lightMode} className="absolute inset-x-0 top-0 z-10 h-12" />
        <div className="flex w-full max-w-xl flex-col gap-6 p-12">
          <div className="flex flex-col gap-2">
            <h1
              id={titleId}
              className={cn('text-3xl leading-none font-extrabold', lightMode ? 'text-gray-900' : 'text-white')}
            >
              Connect Integration
            </h1>
            <p className={cn('text-xs', subtle)}>
              {remaining.length > 0
                ? `Select a shared integration or add your own to connect ${remaining.join(' and ').toUpperCase()}.`
                : 'All required integrations are connected!'}
            </p>
          </div>

          {remaining.length > 0 && (
            <>
              <DropdownSelect
                value={platform}
                onChange={dialog.choosePlatform}
                options={remaining.map((id) => ({ value: id, label: platformName(id) }))}
                placeholder="Select a platform"
                lightMode={lightMode}
              />

              {platform && mode === 'shared' && candidates.length > 0 && (
                <div className="flex flex-col gap-3">
                  <div
                    className={cn(
                      'rounded-lg border p-4 text-xs',
                      lightMode
                        ? 'border-blue-100 bg-blue-50/80 text-blue-700'
                        : 'border-white/10 bg-white/5 text-white/70',
                    )}
                  >
                    Your team has shared API access for this platform. Select an integration below to get started.
                  </div>
                  {candidates.map((record) => (
                    <CandidateButton
                      key={record.id}
                      record={record}
                      chosen={record.id === dialog.chosenId}
                      onChoose={() => dialog.setChosenId(record.id)}
                      lightMode={lightMode}
                    />
                  ))}
                  <p className={cn('text-xs', subtle)}>
                    If you are the API key manager for your team, continue below to set it up.
                  </p>
                  <div>
                    <button type="button" className={managerPill('text-white/50')} onClick={dialog.becomeKeyManager}>
                      I am the API key manager
                    </button>
                  </div>
                </div>
              )}

              {platform && mode === 'shared' && candidates.length === 0 && (
                <div className={cn('flex flex-col gap-2 rounded-lg border p-4', box)}>
                  <span className={boxTitle}>Get an invite from your API key manager</span>
                  <span className={boxText}>
                    {`If you hold the ${platform.toUpperCase()} ${platform === 'kevra' ? 'Agency' : ''} API key for your team, set it up below. Otherwise, request an invite from the API key manager to access ${appName}.`}
                  </span>
                  <div>
                    <button type="button" className={managerPill('text-white/50')} onClick={dialog.becomeKeyManager}>
                      I am the API key manager
                    </button>
                  </div>
                </div>
              )}

              {/* Only a grouping: its fields stay in the column's own spacing. */}
              <form onSubmit={submit} className="contents">
                {platform && mode === 'own' && (
                  <>
                    <div className="relative">
                      <KeyIcon className="absolute top-1/2 left-3 h-4 w-4 -translate-y-1/2 text-zinc-500" />
                      <input
                        ref={keyField}
                        type="password"
                        value={dialog.apiKey}
                        onChange={(event) => dialog.setApiKey(event.target.value)}
                        placeholder="Enter your API key"
                        aria-label="API key"
                        autoComplete="off"
                        className={cn(
                          'w-full rounded-lg p-4 pl-10 text-xs',
                          lightMode
                            ? 'bg-gray-100 text-gray-900 placeholder:text-gray-400'
                            : 'bg-black/50 text-white placeholder:text-white/40',
                        )}
                      />
                    </div>
                    <div className={cn('flex flex-col gap-2 rounded-lg border p-4', box)}>
                      <span className={boxTitle}>Integration Sharing</span>
                      <span className={boxText}>
                        {`Once you set up your API key with ${appName}, you can share access to your ${platform.toUpperCase()} data in ${appName} through the integrations tab.`}
                      </span>
                    </div>
                  </>
                )}

                {showActions && (
                  <div className="flex gap-3">
                    {mode === 'own' && (
                      <button
                        type="button"
                        onClick={dialog.cancelOwnKey}
                        className={cn(
                          'rounded-lg px-6 py-4 text-sm font-medium',
                          lightMode
                            ? 'bg-gray-100 text-gray-500 hover:bg-gray-200'
                            : 'bg-white/5 text-white/50 hover:bg-white/10',
                        )}
                      >
                        Cancel
                      </button>
                    )}
                    <button type="submit" disabled={mainDisabled} className={mainButton}>
                      {busy ? 'Validating...' : mode === 'own' ? 'Add API Key' : 'Use This Integration'}
                    </button>
                  </div>
                )}
              </form>

              <div className="flex items-center justify-between text-xs">
                <span className={cn('flex items-center gap-1', lightMode ? 'text-gray-500' : 'text-zinc-400')}>
                  <ShieldCheckIcon className="h-4 w-4" />
                  Encrypted storage
                </span>
                <button
                  type="button"
                  title="Sign out"
                  onClick={() => void signOut()}
                  className={cn(
                    'flex items-center gap-1',
                    lightMode ? 'text-gray-500 hover:text-gray-900' : 'text-zinc-400 hover:text-white',
                  )}
                >
                  <ArrowRightStartOnRectangleIcon className="h-4 w-4" />
                  Sign out
                </button>
              </div>
            </>
          )}

          {error && (
            <div
              role="alert"
              className={cn(
                'rounded-lg border p-4 text-sm',
                lightMode ? 'border-red-200 bg-red-50 text-red-700' : 'border-red-500/20 bg-red-500/10 text-red-400',
              )}
            >
              {error}
            </div>
          )}

          {dialog.completed.length > 0 && (
            <div className={cn('border-t pt-4', lightMode ? 'border-gray-200' : 'border-white/10')}>
              <p className={cn('text-sm', lightMode ? 'text-gray-500' : 'text-white/60')}>Connected Platforms:</p>
              {dialog.completed.map((id) => (
                <p
                  key={id}
                  className={cn('flex items-center gap-2 text-sm', lightMode ? 'text-green-600' : 'text-green-400')}
                >
                  <CheckIcon className="h-4 w-4" strokeWidth={2} />
                  {platformName(id)}
                </p>
              ))}
            </div>
          )}

          {allDone && (
            <button type="button" onClick={onClose} className={mainButton}>
              Continue
            </button>
          )}
        </div>
      </Dialog>
    </main>
  );
}
