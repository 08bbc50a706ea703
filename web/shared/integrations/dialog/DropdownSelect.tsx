'use client';

import { ChevronDownIcon } from '@heroicons/react/24/outline';
import { useEffect, useRef, useState } from 'react';
import { cn } from '../../ui/cn';

export interface DropdownOption {
  value: string;
  label: string;
}

export interface DropdownSelectProps {
  value: string;
  onChange: (value: string) => void;
  options: DropdownOption[];
  placeholder?: string;
  className?: string;
  disabled?: boolean;
  lightMode?: boolean;
}

export function DropdownSelect({
  value,
  onChange,
  options,
  placeholder = 'Select an option',
  className = '',
  disabled = false,
  lightMode = false,
}: DropdownSelectProps) {
  const [open, setOpen] = useState(false);
  const wrapper = useRef<HTMLDivElement>(null);
  const current = options.find((option) => option.value === value);

  useEffect(() => {
    if (!open) return;
    const closeOutside = (event: MouseEvent) => {
      if (wrapper.current && !wrapper.current.contains(event.target as Node)) setOpen(false);
    };
    const closeOnEscape = (event: KeyboardEvent) => {
      if (event.key === 'Escape') setOpen(false);
    };
    document.addEventListener('mousedown', closeOutside);
    document.addEventListener('keydown', closeOnEscape);
    return () => {
      document.removeEventListener('mousedown', closeOutside);
      document.removeEventListener('keydown', closeOnEscape);
    };
  }, [open]);

  return (
    <div ref={wrapper} className={cn('relative', className)}>
      <button
        type="button"
        disabled={disabled}
        onClick={() => !disabled && setOpen((isOpen) => !isOpen)}
        className={cn(
          'flex w-full items-center justify-between rounded-lg px-4 py-2 text-xs',
          lightMode ? 'bg-gray-100 text-gray-900' : 'bg-black/50 text-white',
        )}
      >
        <span className={cn(!current && (lightMode ? 'text-gray-400' : 'text-white/60'))}>
          {current ? current.label : placeholder}
        </span>
        <ChevronDownIcon
          className={cn(
            'h-4 w-4 transition-transform duration-200',
            open && 'rotate-180',
            lightMode ? 'text-gray-400' : 'text-white/60',
          )}
        />
      </button>
      {open && (
        <div
          className={cn(
            'absolute top-full z-20 mt-1 max-h-60 w-full overflow-y-auto rounded-lg border',
            lightMode ? 'border-gray-200 bg-white' : 'border-white/10 bg-zinc-800',
          )}
        >
          {options.length === 0 ? (
            <div className={cn('px-4 py-3 text-xs', lightMode ? 'text-gray-400' : 'text-white/60')}>
              No options available
            </div>
          ) : (
            options.map((option) => (
              <button
                key={option.value}
                type="button"
                onClick={() => {
                  onChange(option.value);
                  setOpen(false);
                }}
                className={cn(
                  'block w-full px-4 py-3 text-left text-xs',
                  option.value === value
                    ? lightMode
                      ? 'bg-gray-100 text-gray-900'
                      : 'bg-white/10 text-white'
                    : lightMode
                      ? 'text-gray-700 hover:bg-gray-50'
                      : 'text-white/80 hover:bg-white/5',
                )}
              >
                {option.label}
              </button>
            ))
          )}
        </div>
      )}
    </div>
  );
}
