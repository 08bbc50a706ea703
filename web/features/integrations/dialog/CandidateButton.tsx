import { CheckCircleIcon } from '@heroicons/react/24/solid';
import { cn } from '../../../ui/cn';
import type { IntegrationRecord } from '../../../lib/integrations/types';

export function CandidateButton({
  record,
  chosen,
  onChoose,
  lightMode,
}: {
  record: IntegrationRecord;
  chosen: boolean;
  onChoose: () => void;
  lightMode: boolean;
}) {
  const label = record.isOwner ? 'My Integration' : `Shared by ${record.ownerEmail}`;
  return (
    <button
      type="button"
      onClick={onChoose}
      className={cn(
        'flex w-full items-start justify-between rounded-lg border p-4 text-left',
        lightMode ? 'border-gray-200 bg-gray-50 hover:bg-gray-100' : 'border-white/10 bg-black/30 hover:bg-black/50',
        chosen && (lightMode ? 'border-gray-900 bg-gray-100' : 'border-white bg-white/10'),
      )}
    >
      <div className="flex flex-col gap-2">
        <span className={cn('text-sm font-medium', lightMode ? 'text-gray-900' : 'text-white')}>{label}</span>
        {record.scopes && record.scopes.length > 0 && (
          <div className="flex flex-wrap gap-1">
            {record.scopes.map((scope) => (
              <span
                key={scope}
                className={cn(
                  'rounded px-2 py-0.5 text-xs',
                  lightMode ? 'bg-gray-200 text-gray-700' : 'bg-white/20 text-white',
                )}
              >
                {scope}
              </span>
            ))}
          </div>
        )}
        {record.expiresAt && (
          <span className={cn('text-xs', lightMode ? 'text-gray-500' : 'text-white/60')}>
            Expires: {new Date(record.expiresAt).toLocaleDateString()}
          </span>
        )}
      </div>
      {chosen && <CheckCircleIcon className={cn('h-5 w-5', lightMode ? 'text-gray-900' : 'text-white')} />}
    </button>
  );
}
