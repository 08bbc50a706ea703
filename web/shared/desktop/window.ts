import { invoke } from './invoke';

// Operations on the page's own window.
export const currentWindow = {
  minimize: () => invoke<void>('plugin:window|minimize'),
  isFullscreen: () => invoke<boolean>('plugin:window|is_fullscreen'),
  setFullscreen: (value: boolean) => invoke<void>('plugin:window|set_fullscreen', { value }),
  close: () => invoke<void>('plugin:window|close'),
  maximize: () => invoke<void>('plugin:window|maximize'),
  toggleMaximize: () => invoke<void>('plugin:window|toggle_maximize'),
  isMaximized: () => invoke<boolean>('plugin:window|is_maximized'),
  isMinimized: () => invoke<boolean>('plugin:window|is_minimized'),
  startDragging: () => invoke<void>('plugin:window|start_dragging'),
  title: () => invoke<string>('plugin:window|title'),
};

// The shell moves the window when the primary button is pressed on an
// element with this attribute, and toggles maximised on a double press.
export const DRAG_REGION_ATTRIBUTE = 'data-shell-drag-region';
