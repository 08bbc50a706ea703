import { cn } from '../../../ui/cn';

export function ActiveBadge() {
  return <span className="rounded-full bg-blue-600 px-2 py-0.5 text-[10px] text-white">Active</span>;
}

// Shown only while the pointer is over the surrounding `group`.
export function SetAsActiveBadge({ lightMode }: { lightMode: boolean }) {
  return (
    <span
      className={cn(
        'rounded-full border px-2 py-0.5 text-[10px] opacity-0 transition-opacity duration-150 group-hover:opacity-100 group-focus-visible:opacity-100',
        lightMode ? 'border-blue-200 bg-blue-50 text-blue-700' : 'border-blue-400/30 bg-blue-500/10 text-blue-300',
      )}
    >
      Set as active
    </span>
  );
}
