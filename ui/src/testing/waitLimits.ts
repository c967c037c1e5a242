// How long the page suites wait for an answer of the host before a wait fails. Every wait waits
// for its signal (an element, an answer, an event) and ends as soon as it comes; the limit only
// decides how long a missing signal takes to fail the test. The limits are a quiet machine's
// figures times one factor, so that they hold on a machine whose cores are loaded four times
// over (a CI run on two cores beside other builds), where the host answers several times more
// slowly than on an idle one. MV_TEST_WAIT_FACTOR changes the factor (default 10).
const defaultFactor = 10;

function factorFromEnvironment(): number {
  const given = Number(process.env.MV_TEST_WAIT_FACTOR);
  return Number.isFinite(given) && given > 0 ? given : defaultFactor;
}

export const waitFactor = factorFromEnvironment();

// The limit for a wait that takes at most `quietMs` on an idle machine.
export function waitLimit(quietMs: number): number {
  return Math.round(quietMs * waitFactor);
}

// Testing Library's waitFor and findBy… queries (its default would be 1 s).
export const asyncUtilLimitMs = waitLimit(1000);
// One command of the host; an event or answers the page waits for.
export const hostCallLimitMs = waitLimit(3000);
export const hostSignalLimitMs = waitLimit(2000);
// One test, and a file's set-up or tear-down (starting a host with its keyring).
export const testLimitMs = waitLimit(6000);
export const hookLimitMs = waitLimit(6000);
