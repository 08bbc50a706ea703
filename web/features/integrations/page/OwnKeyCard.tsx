import { TrashIcon } from '@heroicons/react/24/outline';
import { Button } from '../../../ui/Button';
import { cn } from '../../../ui/cn';
import { ShareAccessPanel } from '../sharing/ShareAccessPanel';
import type { IntegrationRecord } from '../../../lib/integrations/types';
import { KeyField } from './KeyField';

// The stored key is never shown, not even masked to its length.
const HIDDEN_KEY = '••••••••••••••••';

export interface OwnKeyCardProps {
  record: IntegrationRecord;
  appName: string;
  lightMode: boolean;
  editing: boolean;
  editKey: string;
  onEditKeyChange: (key: string) => void;
  busy: boolean;
  armed: boolean;
  onEdit: () => void;
  onCancelEdit: () => void;
  onSave: () => void;
  onDelete: () => void;
  shareExpanded: boolean;
  onToggleShare: () => void;
  requiredScopes?: string[];
  showScopeSelector?: boolean;
}

export function OwnKeyCard({
  record,
  appName,
  lightMode,
  editing,
  editKey,
  onEditKeyChange,
  busy,
  armed,
  onEdit,
  onCancelEdit,
  onSave,
  onDelete,
  shareExpanded,
  onToggleShare,
  requiredScopes,
  showScopeSelector,
}: OwnKeyCardProps) {
  return (
    <div className={cn('flex flex-col gap-4 rounded-lg p-6 shadow-lg', lightMode ? 'bg-white' : 'bg-zinc-900/40')}>
      <div className="flex items-start justify-between gap-4">
        <div className="flex flex-col gap-1">
          <h3 className={cn('text-sm font-semibold', lightMode ? 'text-gray-700' : 'text-zinc-300')}>
            Manage my own API Key
          </h3>
          <p className={cn('text-xs', lightMode ? 'text-gray-500' : 'text-zinc-400')}>
            Update API key or share with others
          </p>
        </div>
        <div className="flex items-center gap-2">
          {editing ? (
            <>
              <Button variant="primary" lightMode={lightMode} disabled={busy} onClick={onSave}>
                {busy ? 'Saving...' : 'Save'}
              </Button>
              <Button lightMode={lightMode} disabled={busy} onClick={onCancelEdit}>
                Cancel
              </Button>
            </>
          ) : (
            <>
              <Button
                lightMode={lightMode}
                title="Edit API key (affects all users with federated access)"
                onClick={onEdit}
              >
                Edit
              </Button>
              <Button
                lightMode={lightMode}
                onClick={onDelete}
                title={
                  armed
                    ? 'Click again to confirm - will remove all federated shares'
                    : 'Delete integration (removes all federated shares)'
                }
                className={cn(
                  'flex w-16 items-center justify-center',
                  armed && 'border-red-600 bg-red-600 text-white hover:bg-red-600',
                )}
              >
                {armed ? 'Sure?' : <TrashIcon className="h-3.5 w-3.5" />}
              </Button>
            </>
          )}
        </div>
      </div>
      {editing ? (
        <KeyField
          lightMode={lightMode}
          type="password"
          value={editKey}
          onChange={(event) => onEditKeyChange(event.target.value)}
          // Enter saves, as "Save" does; the buttons sit apart from the field.
          onKeyDown={(event) => {
            if (event.key !== 'Enter' || busy) return;
            event.preventDefault();
            onSave();
          }}
          placeholder="Enter new API key"
          aria-label="New API key"
          autoComplete="off"
          autoFocus
        />
      ) : (
        <KeyField lightMode={lightMode} type="text" value={HIDDEN_KEY} readOnly aria-label="Stored API key" />
      )}
      {editing && (
        <p className={cn('text-xs italic', lightMode ? 'text-orange-600' : 'text-orange-400')}>
          ⚠️ Updating this API key will affect all users who have federated access to this integration
        </p>
      )}
      <ShareAccessPanel
        integrationId={record.id}
        appName={appName}
        lightMode={lightMode}
        isExpanded={shareExpanded}
        onToggle={onToggleShare}
        requiredScopes={requiredScopes}
        showScopeSelector={showScopeSelector}
      />
    </div>
  );
}
