'use client';

import { ChevronDownIcon } from '@heroicons/react/24/outline';
import { useEffect, useId, useRef, useState, type KeyboardEvent } from 'react';
import { cn } from '../../../ui/cn';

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
  // Which option takes the focus when the list opens from the keyboard.
  const [focusOnOpen, setFocusOnOpen] = useState<'current' | 'last' | null>(null);
  const wrapper = useRef<HTMLDivElement>(null);
  const trigger = useRef<HTMLButtonElement>(null);
  const list = useRef<HTMLDivElement>(null);
  const listId = useId();
  const current = options.find((option) => option.value === value);

  const optionButtons = () => [...(list.current?.querySelectorAll<HTMLButtonElement>('button') ?? [])];

  useEffect(() => {
    if (!open || !focusOnOpen) return;
    const buttons = optionButtons();
    const currentIndex = options.findIndex((option) => option.value === value);
    const index = focusOnOpen === 'last' ? buttons.length - 1 : Math.max(currentIndex, 0);
    buttons[index]?.focus();
    setFocusOnOpen(null);
  }, [open, focusOnOpen, options, value]);

  const close = (returnFocus: boolean) => {
    setOpen(false);
    if (returnFocus) trigger.current?.focus();
  };

  useEffect(() => {
    if (!open) return;
    const closeOutside = (event: MouseEvent) => {
      if (wrapper.current && !wrapper.current.contains(event.target as Node)) setOpen(false);
    };
    const closeOnEscape = (event: globalThis.KeyboardEvent) => {
      if (event.key !== 'Escape') return;
      // Focus inside the list goes back to the trigger rather than to the page.
      const focusInList = list.current?.contains(document.activeElement) ?? false;
      setOpen(false);
      if (focusInList) trigger.current?.focus();
    };
    document.addEventListener('mousedown', closeOutside);
    document.addEventListener('keydown', closeOnEscape);
    return () => {
      document.removeEventListener('mousedown', closeOutside);
      document.removeEventListener('keydown', closeOnEscape);
    };
  }, [open]);

  // The arrow keys open the list from the trigger and move between its options.
  const onTriggerKeyDown = (event: KeyboardEvent) => {
    if (disabled || (event.key !== 'ArrowDown' && event.key !== 'ArrowUp')) return;
    event.preventDefault();
    setOpen(true);
    setFocusOnOpen(event.key === 'ArrowUp' ? 'last' : 'current');
  };

  const onListKeyDown = (event: KeyboardEvent) => {
    const buttons = optionButtons();
    const at = buttons.indexOf(document.activeElement as HTMLButtonElement);
    const target =
      event.key === 'ArrowDown'
        ? Math.min(at + 1, buttons.length - 1)
        : event.key === 'ArrowUp'
          ? Math.max(at - 1, 0)
          : event.key === 'Home'
            ? 0
            : event.key === 'End'
              ? buttons.length - 1
              : null;
    if (target === null) {
      if (event.key === 'Tab') setOpen(false);
      return;
    }
    event.preventDefault();
    buttons[target]?.focus();
  };

  return (
    <div ref={wrapper} className={cn('relative', className)}>
      <button
        ref={trigger}
        type="button"
        disabled={disabled}
        aria-expanded={open}
        aria-controls={open ? listId : undefined}
        onKeyDown={onTriggerKeyDown}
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
          ref={list}
          id={listId}
          onKeyDown={onListKeyDown}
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
                aria-current={option.value === value ? 'true' : undefined}
                onClick={() => {
                  onChange(option.value);
                  close(list.current?.contains(document.activeElement) ?? false);
                }}
                className={cn(
                  // The list clips what lies outside it: the ring is drawn inside the option.
                  'focus-ring-inset block w-full px-4 py-3 text-left text-xs',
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
