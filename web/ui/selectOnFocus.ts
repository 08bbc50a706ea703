import type { FocusEvent, MouseEvent } from 'react';

// Fields focused by a press of the pointer that has not been released yet.
const pressedIntoFocus = new WeakSet<HTMLInputElement>();

// Props for a short field whose whole text is replaced by what is typed
// next: its text is selected whenever it takes the focus. A press that
// focuses the field would place the caret on release and undo the selection,
// so that one release is cancelled.
export const selectOnFocus = {
  onFocus: (event: FocusEvent<HTMLInputElement>) => event.currentTarget.select(),
  onMouseDown: (event: MouseEvent<HTMLInputElement>) => {
    if (document.activeElement !== event.currentTarget) pressedIntoFocus.add(event.currentTarget);
  },
  onMouseUp: (event: MouseEvent<HTMLInputElement>) => {
    if (pressedIntoFocus.delete(event.currentTarget)) event.preventDefault();
  },
} as const;
