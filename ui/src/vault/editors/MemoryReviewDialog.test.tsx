// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { MemoryReviewDialog } from './MemoryReviewDialog';

afterEach(cleanup);

describe('the memory review', () => {
  it('names its close control "Skip (don\'t update memory)" and skips with it', async () => {
    const onSkip = vi.fn();
    render(
      <MemoryReviewDialog
        open
        patientName="Eva Ros"
        current=""
        proposed=""
        status="synthesizing"
        onApprove={() => {}}
        onSkip={onSkip}
      />,
    );
    const close = screen.getByRole('button', { name: "Skip (don't update memory)" });
    expect(screen.queryByRole('button', { name: 'Close' })).toBeNull();
    await userEvent.click(close);
    expect(onSkip).toHaveBeenCalledTimes(1);
  });
});
