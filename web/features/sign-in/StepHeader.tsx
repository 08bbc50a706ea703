import { Typewriter } from './Typewriter';

export function StepHeader({ iconSrc, name }: { iconSrc: string; name: string }) {
  return (
    <div className="flex items-center gap-3">
      <img src={iconSrc} alt="App icon" className="h-14 w-14 rounded-sm" />
      <span className="text-xl font-bold text-white">{name}</span>
    </div>
  );
}

export function StepError({ error }: { error: string | null }) {
  if (!error) return null;
  return (
    // Red 700, not 600: the lighter red falls short of 4.5:1 on this ground.
    <div role="alert" className="rounded-lg bg-red-50 p-3 text-sm text-red-700">
      {error}
    </div>
  );
}

export const revealClass = (revealed: boolean) =>
  `transition-opacity duration-300 ${revealed ? 'opacity-100' : 'pointer-events-none opacity-0'}`;

export const mainButtonClass =
  'group flex items-center gap-2 text-sm font-medium text-white hover:text-white/70 disabled:opacity-40';
export const smallButtonClass = 'text-xs text-white/50 hover:text-white/70';

// A step's title with its text revealed by the typewriter.
export function StepTitle({ title, text, onRevealed }: { title: string; text: string; onRevealed: () => void }) {
  return (
    <div className="flex flex-col gap-2">
      <h1 className="text-2xl font-semibold tracking-tight text-white">{title}</h1>
      <Typewriter text={text} onComplete={onRevealed} className="text-sm leading-relaxed text-white/70" />
    </div>
  );
}
