import { cn } from '../../../ui/cn';
import type { IntegrationRecord } from '../../../lib/integrations/types';
import { ActiveBadge } from './ActiveBadge';
import { ScopeRow } from './ScopeRow';

// The share in use when the user has no key of their own.
export function SharedCard({
  record,
  scopes,
  lightMode,
}: {
  record: IntegrationRecord;
  scopes: string[];
  lightMode: boolean;
}) {
  return (
    <div
      className={cn(
        'flex flex-col gap-2 rounded-lg border px-4 py-3 text-sm',
        lightMode ? 'border-blue-600 bg-blue-50 text-blue-700' : 'border-blue-500 bg-blue-500/10 text-blue-300',
      )}
    >
      <div className="flex items-center justify-between gap-3">
        <span>
          API Access shared by <strong>{record.ownerEmail}</strong>
        </span>
        <ActiveBadge />
      </div>
      {scopes.length > 0 && <ScopeRow scopes={scopes} lightMode={lightMode} />}
    </div>
  );
}
