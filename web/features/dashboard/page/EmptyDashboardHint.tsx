export function EmptyDashboardHint() {
  return (
    <div className="flex h-full w-full items-center justify-center gap-3">
      <p className="caption uppercase text-[10px]! text-white!">press</p>
      <kbd className="flex h-6 min-w-6 items-center justify-center rounded-sm border border-b-[3px] border-zinc-600 px-1.5 font-mono text-xs text-white">
        /
      </kbd>
      <p className="caption uppercase text-[10px]! text-white!">to add lenses</p>
    </div>
  );
}
