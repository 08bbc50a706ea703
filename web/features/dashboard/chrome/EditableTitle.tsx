'use client';

import { Check, Pencil, X } from 'lucide-react';
import { useEffect, useRef, useState, type KeyboardEvent } from 'react';

interface EditableTitleProps {
  title: string;
  editable: boolean;
  onSubmit?: (title: string) => void;
}

const TITLE_CLASSES = 'gradient-text text-xs font-extrabold';

export function EditableTitle({ title, editable, onSubmit }: EditableTitleProps) {
  const [editing, setEditing] = useState(false);
  const [draft, setDraft] = useState(title);
  // Set when an edit ends from inside the field or its buttons, so that the
  // keyboard focus lands back on the pencil instead of the page.
  const [refocus, setRefocus] = useState(false);
  const pencil = useRef<HTMLButtonElement>(null);

  useEffect(() => {
    if (!editing && refocus) {
      pencil.current?.focus();
      setRefocus(false);
    }
  }, [editing, refocus]);

  const startEditing = () => {
    setDraft(title);
    setEditing(true);
  };

  // A blank draft ends the edit without touching the title.
  const save = () => {
    const trimmed = draft.trim();
    if (trimmed) onSubmit?.(trimmed);
    setEditing(false);
    setRefocus(true);
  };

  const cancel = () => {
    setDraft(title);
    setEditing(false);
    setRefocus(true);
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'Enter') {
      event.preventDefault();
      save();
    } else if (event.key === 'Escape') {
      event.preventDefault();
      cancel();
    }
  };

  if (editing) {
    return (
      <div className="flex min-w-0 items-center gap-1">
        <input
          type="text"
          autoFocus
          value={draft}
          placeholder="Lens title"
          aria-label="Lens title"
          onChange={(event) => setDraft(event.target.value)}
          onKeyDown={onKeyDown}
          className="min-w-0 rounded-sm border border-zinc-700 bg-zinc-900/40 px-2 py-1 text-xs font-extrabold text-zinc-100 placeholder:text-zinc-500"
        />
        <button
          type="button"
          aria-label="Save title"
          onClick={save}
          className="header-icon text-zinc-400 hover:text-white"
        >
          <Check className="h-3.5 w-3.5" />
        </button>
        <button
          type="button"
          aria-label="Cancel edit"
          onClick={cancel}
          className="header-icon text-zinc-400 hover:text-white"
        >
          <X className="h-3.5 w-3.5" />
        </button>
      </div>
    );
  }

  return (
    <div className="flex min-w-0 items-center gap-1">
      <h3 className={TITLE_CLASSES}>{title}</h3>
      {editable && (
        <button
          ref={pencil}
          type="button"
          aria-label="Edit title"
          onClick={startEditing}
          className="header-icon text-zinc-500 hover:text-white"
        >
          <Pencil className="h-3 w-3" />
        </button>
      )}
    </div>
  );
}
