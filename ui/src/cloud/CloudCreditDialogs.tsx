import type { CloudCreditState } from './creditTypes';
import { TOP_UP_PACKS } from '../hooks/useCloudAccount';
import { BuyCreditDialog } from './BuyCreditDialog';
import { LowCreditBanner } from './LowCreditBanner';
import { OutOfCreditDialog } from './OutOfCreditDialog';

export interface CloudCreditDialogsProps {
  cloud: CloudCreditState;
  packs?: readonly number[];
}

// The low-credit banner and the two credit dialogs, driven by the cloud account state. The
// out-of-credit dialog comes last so that it is drawn above the buy-credit dialog.
export function CloudCreditDialogs({ cloud, packs = TOP_UP_PACKS }: CloudCreditDialogsProps) {
  const pick = (pack: number) => {
    void cloud.startTopUp(pack);
  };
  return (
    <>
      {cloud.lowBalanceVisible && <LowCreditBanner onBuy={cloud.openTopUp} onDismiss={cloud.dismissLowBalance} />}
      <BuyCreditDialog
        isOpen={cloud.topUpOpen}
        packs={packs}
        status={cloud.topUpStatus}
        error={cloud.topUpError}
        onPick={pick}
        onClose={cloud.closeTopUp}
      />
      <OutOfCreditDialog
        isOpen={cloud.outOfCreditOpen}
        packs={packs}
        status={cloud.topUpStatus}
        error={cloud.topUpError}
        onPick={pick}
        onClose={cloud.closeOutOfCredit}
      />
    </>
  );
}
