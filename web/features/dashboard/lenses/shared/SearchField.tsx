'use client';

import { Search, X } from 'lucide-react';
import { cn } from '@/ui/cn';

export interface SearchFieldProps {
  value: string;
  onChange: (value: string) => void;
  placeholder: string;
  // Accessible label of the cross button that empties the field; no button without it.
  clearLabel?: string;
  disabled?: boolean;
}

export function SearchField({ value, onChange, placeholder, clearLabel, disabled = false }: SearchFieldProps) {
  return (
    <div className={cn('relative flex items-center transition-opacity', disabled && 'opacity-40')}>
      <Search aria-hidden className="pointer-events-none absolute left-3 h-3.5 w-3.5 text-zinc-500" />
      <input
        type="text"
        value={value}
        disabled={disabled}
        onChange={(event) => onChange(event.target.value)}
        placeholder={placeholder}
        aria-label={placeholder}
        className="w-full rounded-md border border-white/10 bg-zinc-900/40 py-2 pr-9 pl-9 text-xs text-zinc-100 placeholder:text-zinc-500 focus:border-zinc-600 disabled:cursor-not-allowed"
      />
      {clearLabel && value !== '' && !disabled && (
        <button
          type="button"
          aria-label={clearLabel}
          onClick={() => onChange('')}
          className="absolute right-2 rounded-sm p-1 text-zinc-400 hover:text-white"
        >
          <X className="h-3.5 w-3.5" />
        </button>
      )}
    </div>
  );
}
