import { KeyIcon } from '@heroicons/react/24/outline';
import type { InputHTMLAttributes } from 'react';
import { cn } from '../../../ui/cn';
import { Field } from '../../../ui/Field';

// A key icon beside a text field in the shared field style.
export function KeyField({
  lightMode,
  className,
  ...input
}: InputHTMLAttributes<HTMLInputElement> & { lightMode: boolean }) {
  return (
    <div className="flex items-center gap-3">
      <KeyIcon className={cn('h-4 w-4 shrink-0', lightMode ? 'text-gray-400' : 'text-zinc-500')} />
      <Field {...input} className={cn(lightMode ? 'text-gray-600' : 'text-zinc-300', className)} />
    </div>
  );
}
