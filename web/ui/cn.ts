import { clsx, type ClassValue } from 'clsx';
import { twMerge } from 'tailwind-merge';

// Joins class inputs and lets a later utility class win over an earlier one
// of the same property group.
export function cn(...inputs: ClassValue[]): string {
  return twMerge(clsx(inputs));
}
