// Test setup of every suite: Testing Library's waits (waitFor, findBy…) use the suites' shared
// limit, scaled for a loaded machine, in place of the library's default of one second.
import { configure } from '@testing-library/react';
import { asyncUtilLimitMs } from './waitLimits';

configure({ asyncUtilTimeout: asyncUtilLimitMs });
