import { Spinner } from './Spinner';

// The full-window spinner shown while something the page needs is loading.
export function WaitingCover({ lightMode = false }: { lightMode?: boolean }) {
  return (
    <div className={`flex h-screen w-full items-center justify-center ${lightMode ? 'bg-transparent' : 'bg-zinc-900'}`}>
      <Spinner lightMode={lightMode} />
    </div>
  );
}
