import { cn } from '../../../ui/cn';
import type { IntegrationRecord } from '../../../lib/integrations/types';
import { ActiveBadge, SetAsActiveBadge } from './ActiveBadge';
import { ScopeRow } from './ScopeRow';

export interface ChoiceListProps {
  choices: IntegrationRecord[];
  selectedId: string | null;
  onChoose: (record: IntegrationRecord) => void;
  lightMode: boolean;
}

export function ChoiceList({ choices, selectedId, onChoose, lightMode }: ChoiceListProps) {
  return (
    <div className="flex flex-col gap-2">
      <p className={cn('text-xs', lightMode ? 'text-gray-600' : 'text-zinc-400')}>
        Select the integration you want to use:
      </p>
      {choices.map((record) => {
        const selected = record.id === selectedId;
        return (
          <button
            key={record.id}
            type="button"
            onClick={() => onChoose(record)}
            className={cn(
              'group flex w-full flex-col gap-2 rounded-lg border px-4 py-3 text-left text-xs',
              selected
                ? lightMode
                  ? 'border-blue-600 bg-blue-50 text-blue-700'
                  : 'border-blue-500 bg-blue-500/10 text-blue-300'
                : lightMode
                  ? 'border-gray-200 bg-white text-gray-700 hover:bg-gray-50'
                  : 'border-zinc-800 bg-zinc-900/40 text-zinc-300 hover:bg-zinc-900/50',
            )}
          >
            <span className="flex w-full items-center justify-between gap-3">
              <span>
                {record.isOwner ? (
                  'My own API Key'
                ) : (
                  <>
                    API Access shared by <strong>{record.ownerEmail}</strong>
                  </>
                )}
              </span>
              {selected ? <ActiveBadge /> : <SetAsActiveBadge lightMode={lightMode} />}
            </span>
            {!record.isOwner && record.scopes && record.scopes.length > 0 && (
              <ScopeRow scopes={record.scopes} lightMode={lightMode} />
            )}
          </button>
        );
      })}
    </div>
  );
}
