'use client';

import { ChevronDownIcon, ChevronUpIcon } from '@heroicons/react/24/outline';
import { useMemo, useRef, useState } from 'react';
import { APP_UUID } from '../../../lib/settings';
import { cn } from '../../../ui/cn';
import { DEFAULT_SHARE_SCOPES } from './scopes';
import { shareErrorMessage } from './shareErrorMessage';
import { ShareForm } from './ShareForm';
import { ShareList } from './ShareList';
import type { ShareEntry } from './shareTypes';
import { useIntegrationShares } from './useIntegrationShares';

export interface ShareAccessPanelProps {
  integrationId: string;
  appName: string;
  lightMode?: boolean;
  isExpanded: boolean;
  onToggle: () => void;
  requiredScopes?: string[];
  showScopeSelector?: boolean;
}

// "Share Access" under the owner's key: share with a colleague or invite an
// address, and see or revoke who has access. The shares load with the panel,
// also while it is collapsed.
export function ShareAccessPanel({
  integrationId,
  appName,
  lightMode = false,
  isExpanded,
  onToggle,
  requiredScopes,
  showScopeSelector = true,
}: ShareAccessPanelProps) {
  const { sharesAndInvitations, loading, createShare, revokeShare } = useIntegrationShares(integrationId, APP_UUID);
  const initialScopes = useMemo(() => [...(requiredScopes ?? DEFAULT_SHARE_SCOPES)], [requiredScopes]);
  const lockedScopes = requiredScopes ?? [];
  const [email, setEmail] = useState('');
  const [selectedScopes, setSelectedScopes] = useState<string[]>(initialScopes);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  // The address just shared with, whose line takes the focus once listed.
  const [sharedWith, setSharedWith] = useState<string | null>(null);
  const emailField = useRef<HTMLInputElement>(null);

  const toggleScope = (scope: string) => {
    if (lockedScopes.includes(scope)) return;
    setSelectedScopes((current) =>
      current.includes(scope) ? current.filter((selected) => selected !== scope) : [...current, scope],
    );
  };

  const submit = async () => {
    if (!email || selectedScopes.length === 0) {
      setError('Please enter an email and select at least one scope');
      return;
    }
    setBusy(true);
    setError(null);
    try {
      await createShare({ userEmail: email, appId: APP_UUID, scopes: selectedScopes });
      setEmail('');
      setSelectedScopes(initialScopes);
      setSharedWith(email);
    } catch (failure) {
      setError(shareErrorMessage(failure));
      emailField.current?.focus();
    } finally {
      setBusy(false);
    }
  };

  const revoke = async (entry: ShareEntry) => {
    try {
      await revokeShare(entry.id, entry.type);
    } catch (failure) {
      setError(`Failed to revoke access: ${shareErrorMessage(failure)}`);
    }
  };

  const Caret = isExpanded ? ChevronUpIcon : ChevronDownIcon;
  return (
    <div className="mt-4">
      <button
        type="button"
        onClick={onToggle}
        aria-expanded={isExpanded}
        className={cn(
          'flex w-full items-center justify-between rounded-lg px-4 py-2 text-xs font-bold',
          lightMode ? 'bg-blue-50 text-blue-700 hover:bg-blue-100' : 'bg-zinc-700/50 text-white hover:bg-zinc-700',
        )}
      >
        Share Access
        <Caret className="h-4 w-4" />
      </button>
      {isExpanded && (
        <div
          className={cn(
            'mt-2 rounded-lg border border-dashed p-4',
            lightMode ? 'border-gray-200 bg-gray-50' : 'border-white/5 bg-zinc-800/30',
          )}
        >
          <ShareForm
            email={email}
            onEmailChange={setEmail}
            selectedScopes={selectedScopes}
            lockedScopes={lockedScopes}
            onToggleScope={toggleScope}
            initialScopes={initialScopes}
            showScopeSelector={showScopeSelector}
            busy={busy}
            error={error}
            onSubmit={() => void submit()}
            lightMode={lightMode}
            emailField={emailField}
          />
          {sharesAndInvitations.length > 0 ? (
            <ShareList
              entries={sharesAndInvitations}
              appName={appName}
              onRevoke={(entry) => void revoke(entry)}
              lightMode={lightMode}
              focusEmail={sharedWith}
              onFocused={() => setSharedWith(null)}
            />
          ) : loading ? (
            <p className={cn('mt-4 text-center text-sm', lightMode ? 'text-gray-500' : 'text-zinc-400')}>
              Loading shares...
            </p>
          ) : (
            !error && (
              <p className={cn('mt-4 text-center text-xs', lightMode ? 'text-gray-500' : 'text-zinc-400')}>
                This API integration has not been shared with any users yet.
              </p>
            )
          )}
        </div>
      )}
    </div>
  );
}
