import { runCommand } from './command';

// The application's identity as the shell reports it.
export const getVersion = () => runCommand<string>('plugin:app|version');
export const getName = () => runCommand<string>('plugin:app|name');
export const getIdentifier = () => runCommand<string>('plugin:app|identifier');
