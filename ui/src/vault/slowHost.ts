// The view suites wait on a real back end, which is slow while many suites run at once.
import { configure } from '@testing-library/react';

configure({ asyncUtilTimeout: 15_000 });
