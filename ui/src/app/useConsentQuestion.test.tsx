// @vitest-environment happy-dom
import { describe, expect, it } from 'vitest';
import { act, renderHook } from '@testing-library/react';
import { requestConsent } from '../foundation/guard';
import { consentMessage } from './consentText';
import { useConsentQuestion } from './useConsentQuestion';

describe('consent to send real names', () => {
  it('holds one question; a second one while it is open is answered no at once', async () => {
    const { result, unmount } = renderHook(() => useConsentQuestion());
    let first: Promise<boolean> = Promise.resolve(false);
    act(() => {
      first = requestConsent(['Anna Berg']);
    });
    expect(result.current.request?.leaks).toEqual(['Anna Berg']);
    await expect(requestConsent(['Acme'])).resolves.toBe(false);
    expect(result.current.request?.leaks).toEqual(['Anna Berg']);
    act(() => result.current.answer(true));
    await expect(first).resolves.toBe(true);
    expect(result.current.request).toBeNull();
    unmount();
    // Without the root the answer is no.
    await expect(requestConsent(['Anna Berg'])).resolves.toBe(false);
  });

  it.each([
    [
      ['Anna Berg'],
      "This text still contains 'Anna Berg' — protecting names did not replace it. You can send anyway (the names leave this computer) or cancel and edit the text.",
    ],
    [
      ['Anna Berg', 'Acme'],
      "This text still contains 'Anna Berg', 'Acme' — protecting names did not replace them. You can send anyway (the names leave this computer) or cancel and edit the text.",
    ],
  ])('asks about %j', (leaks, message) => {
    expect(consentMessage(leaks)).toBe(message);
  });
});
