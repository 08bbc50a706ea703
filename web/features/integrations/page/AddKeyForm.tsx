import type { FormEvent } from 'react';
import { Button } from '../../../ui/Button';
import { cn } from '../../../ui/cn';
import { KeyField } from './KeyField';

export interface AddKeyFormProps {
  value: string;
  onChange: (key: string) => void;
  busy: boolean;
  onAdd: () => void;
  onCancel: () => void;
  lightMode: boolean;
}

export function AddKeyForm({ value, onChange, busy, onAdd, onCancel, lightMode }: AddKeyFormProps) {
  // Enter in the field adds the key, as the button does.
  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (!busy && value) onAdd();
  };
  return (
    <form
      onSubmit={submit}
      className={cn(
        'flex flex-col gap-4 rounded-lg border p-6',
        lightMode ? 'border-gray-200 bg-white' : 'border-zinc-800 bg-zinc-900/40',
      )}
    >
      <h3 className={cn('text-sm font-semibold', lightMode ? 'text-gray-900' : 'text-zinc-200')}>
        Add Your Own API Key
      </h3>
      <KeyField
        lightMode={lightMode}
        type="password"
        value={value}
        onChange={(event) => onChange(event.target.value)}
        placeholder="Enter your API key"
        aria-label="API key"
        autoComplete="off"
        autoFocus
      />
      <div className="flex gap-2">
        <Button type="submit" variant="primary" lightMode={lightMode} disabled={busy || !value}>
          {busy ? 'Validating...' : 'Add API Key'}
        </Button>
        <Button variant="outline" lightMode={lightMode} onClick={onCancel}>
          Cancel
        </Button>
      </div>
    </form>
  );
}
