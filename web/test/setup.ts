import '@testing-library/jest-dom/vitest';
import { cleanup, configure } from '@testing-library/react';
import { afterEach } from 'vitest';

// Screens that wait on the local stand-in answer within a second on an idle
// machine, but a full parallel run on two cores can take longer.
configure({ asyncUtilTimeout: 5_000 });

// jsdom lays nothing out, and has no scrolling to do (a file may run
// without a document at all).
if (typeof Element !== 'undefined') Element.prototype.scrollIntoView ??= () => {};

afterEach(() => cleanup());
