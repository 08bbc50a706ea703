import { geographyScenario } from '../support/geography-scenario';
import { browserDriver } from '../support/page-driver';

// The geography lenses in a plain browser (WebGL through Chromium's software renderer).
geographyScenario('the geography lenses in a plain browser', browserDriver);
