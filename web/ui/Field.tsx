import type { InputHTMLAttributes, Ref } from 'react';
import { cn } from './cn';

export interface FieldProps extends InputHTMLAttributes<HTMLInputElement> {
  ref?: Ref<HTMLInputElement>;
}

// A text field in the front end's one field style (`form-input` in the global
// styles); `className` adds to it or wins over it.
export function Field({ className, ...input }: FieldProps) {
  return <input {...input} className={cn('form-input', className)} />;
}
