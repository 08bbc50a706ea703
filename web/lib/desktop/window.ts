import { runCommand } from './command';

// Operations on the page's own window.
export const currentWindow = {
  minimize: () => runCommand<void>('plugin:window|minimize'),
  isFullscreen: () => runCommand<boolean>('plugin:window|is_fullscreen'),
  setFullscreen: (value: boolean) => runCommand<void>('plugin:window|set_fullscreen', { value }),
  close: () => runCommand<void>('plugin:window|close'),
  maximize: () => runCommand<void>('plugin:window|maximize'),
  toggleMaximize: () => runCommand<void>('plugin:window|toggle_maximize'),
  isMaximized: () => runCommand<boolean>('plugin:window|is_maximized'),
  isMinimized: () => runCommand<boolean>('plugin:window|is_minimized'),
  startDragging: () => runCommand<void>('plugin:window|start_dragging'),
  title: () => runCommand<string>('plugin:window|title'),
};

// The shell moves the window when the primary button is pressed on an
// element with this attribute, and toggles maximised on a double press.
export const DRAG_REGION_ATTRIBUTE = 'data-shell-drag-region';
