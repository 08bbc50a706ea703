import { CommandLineIcon } from '@heroicons/react/24/outline';

export function MainButtonIcon() {
  return <CommandLineIcon className="h-4 w-4 opacity-50 group-hover:opacity-100" />;
}
