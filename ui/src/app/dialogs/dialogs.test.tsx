// @vitest-environment happy-dom
import { act, renderHook } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { useDialogs } from './dialogsContext';
import { DialogsProvider } from './DialogsProvider';

const mount = () => renderHook(() => useDialogs(), { wrapper: DialogsProvider });

describe('the open dialogs', () => {
  it('a dialog opened over another leaves it open; closing one kind leaves the other', () => {
    const { result } = mount();
    act(() => result.current.open({ kind: 'fullscreenEditor' }));
    act(() => result.current.open({ kind: 'firstSickDayWarning' }));
    expect(result.current.isOpen('fullscreenEditor')).toBe(true);
    expect(result.current.isOpen('firstSickDayWarning')).toBe(true);
    act(() => result.current.close('firstSickDayWarning'));
    expect(result.current.isOpen('firstSickDayWarning')).toBe(false);
    expect(result.current.isOpen('fullscreenEditor')).toBe(true);
  });

  it('opening a kind that is open gives it the new target; a closed kind has none', () => {
    const { result } = mount();
    expect(result.current.targetOf('personEditor')).toBeNull();
    act(() => result.current.open({ kind: 'personEditor', target: { patient: 'A (1)' } }));
    act(() => result.current.open({ kind: 'companyEditor', target: { company: 'Haven BV' } }));
    act(() => result.current.open({ kind: 'personEditor', target: { fillForm: true } }));
    expect(result.current.targetOf('personEditor')).toEqual({ fillForm: true });
    expect(result.current.targetOf('companyEditor')).toEqual({ company: 'Haven BV' });
    act(() => result.current.close('personEditor'));
    expect(result.current.targetOf('personEditor')).toBeNull();
    expect(result.current.targetOf('companyEditor')).toEqual({ company: 'Haven BV' });
  });
});
