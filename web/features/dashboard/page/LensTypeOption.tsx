import { SquarePlus } from 'lucide-react';
import type { LensType } from '../framework/types';

export function LensTypeOption({ type, onChoose }: { type: LensType; onChoose: (typeId: string) => void }) {
  return (
    <li>
      <button
        type="button"
        onClick={() => onChoose(type.id)}
        className="group flex w-full items-center justify-between gap-4 rounded-md px-4 py-3 text-left transition-colors hover:bg-white/5"
      >
        <span className="flex flex-col gap-1">
          <span className="font-black-han text-sm uppercase text-white">{type.name}</span>
          <span className="text-xs text-zinc-400">{type.description}</span>
        </span>
        <SquarePlus
          aria-hidden
          className="h-4 w-4 shrink-0 text-white opacity-0 transition-opacity group-hover:opacity-100 group-focus-visible:opacity-100"
        />
      </button>
    </li>
  );
}
