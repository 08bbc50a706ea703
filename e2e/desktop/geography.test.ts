import { geographyScenario } from '../support/geography-scenario';
import { desktopDriver } from '../support/page-driver';

// The geography lenses in the desktop window, with the globe drawn by real
// WebGL (Mesa's software renderer under Xvfb) and what it draws watched.
geographyScenario('the geography lenses in the desktop window', desktopDriver);
