import { cn } from '../../../ui/cn';

const base = 'rounded-lg border px-3 py-1.5 text-xs font-medium disabled:opacity-50';

// "Edit", the edit's "Cancel" and the unarmed delete button.
export const actionButton = (lightMode: boolean) =>
  cn(
    base,
    lightMode
      ? 'border-transparent bg-gray-100 text-gray-700 hover:bg-gray-200'
      : 'border-zinc-700 bg-zinc-800 text-zinc-100 hover:bg-zinc-700',
  );

// "Save" and the add form's "Add API Key".
export const primaryActionButton = (lightMode: boolean) =>
  cn(
    base,
    lightMode
      ? 'border-transparent bg-gray-900 text-white hover:bg-gray-800'
      : 'border-zinc-700 bg-zinc-800 text-zinc-100 hover:bg-zinc-700',
  );

// The add form's "Cancel": a border and the text only.
export const outlineButton = (lightMode: boolean) =>
  cn(base, lightMode ? 'border-gray-300 text-gray-700 hover:bg-gray-50' : 'border-zinc-700 text-zinc-100');
