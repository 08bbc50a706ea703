import { cn } from '../../../ui/cn';

export function ScopeRow({ scopes, lightMode }: { scopes: string[]; lightMode: boolean }) {
  return (
    <div className="flex flex-wrap items-center gap-1 text-xs">
      <span className={cn('mr-1 font-bold', lightMode ? 'text-gray-700' : 'text-zinc-200')}>Scopes:</span>
      {scopes.map((scope) => (
        <span
          key={scope}
          className={cn(
            'rounded-full px-2 py-0.5',
            lightMode ? 'bg-gray-200 text-gray-700' : 'bg-zinc-800 text-zinc-200',
          )}
        >
          {scope}
        </span>
      ))}
    </div>
  );
}
