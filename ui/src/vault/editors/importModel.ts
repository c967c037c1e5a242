import type { ModelProfile } from '../../foundation/types';

// The active model profile with its key and endpoint, handed in by the page's root for the
// editors that ask a language model.
export interface ImportModel {
  profile: ModelProfile;
  apiKey: string;
  endpoint?: string | null;
}
