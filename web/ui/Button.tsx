import type { ButtonHTMLAttributes } from 'react';
import { cn } from './cn';

const base = 'rounded-lg border px-3 py-1.5 text-xs font-medium disabled:opacity-50';

// "Edit", "Cancel" and the unarmed delete button of a key card: `action`;
// "Save" and "Add API Key": `primary`; the add form's "Cancel", a border and
// the text only: `outline`. Each in the page's light or dark colours.
const VARIANTS = {
  action: {
    light: 'border-transparent bg-gray-100 text-gray-700 hover:bg-gray-200',
    dark: 'border-zinc-700 bg-zinc-800 text-zinc-100 hover:bg-zinc-700',
  },
  primary: {
    light: 'border-transparent bg-gray-900 text-white hover:bg-gray-800',
    dark: 'border-zinc-700 bg-zinc-800 text-zinc-100 hover:bg-zinc-700',
  },
  outline: {
    light: 'border-gray-300 text-gray-700 hover:bg-gray-50',
    dark: 'border-zinc-700 text-zinc-100',
  },
} as const;

export type ButtonVariant = keyof typeof VARIANTS;

export interface ButtonProps extends ButtonHTMLAttributes<HTMLButtonElement> {
  variant?: ButtonVariant;
  lightMode?: boolean;
}

// A plain button unless told it submits; `className` wins over the variant.
export function Button({ variant = 'action', lightMode = false, type = 'button', className, ...button }: ButtonProps) {
  const colours = VARIANTS[variant][lightMode ? 'light' : 'dark'];
  return <button {...button} type={type} className={cn(base, colours, className)} />;
}
