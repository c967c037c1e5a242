import { useCallback, useEffect, useRef, useState } from 'react';
import { useLatest } from '../../hooks/useLatest';
import { getEpisodeReportsMetadata, type ReportMetadata } from '../../commands';
import { useBackendEvent } from '../../hooks/useBackendEvent';

export interface OpenEpisode {
  key: string;
  person: string;
  specialty: string;
  episode: string;
  files: string[];
}

export type EpisodeMetadataMap = ReadonlyMap<string, ReadonlyMap<string, ReportMetadata>>;

// The report metadata of every expanded episode, by episode key and file name. An episode is
// loaded when it opens and whenever its list of report files changes, and again on every update
// of one of its reports; a load that ends after its episode closed is dropped.
const sigOf = (e: OpenEpisode) => e.files.join('\u0000');

export function useEpisodeReportsMetadata(open: OpenEpisode[], vaultPath: string): EpisodeMetadataMap {
  const [data, setData] = useState<Map<string, Map<string, ReportMetadata>>>(() => new Map());
  const loadedSig = useRef(new Map<string, string>());
  const openRef = useLatest(open);
  const sigsRef = useLatest(new Map(open.map((e) => [e.key, sigOf(e)])));

  const load = useCallback(
    (e: OpenEpisode) => {
      const sig = sigOf(e);
      loadedSig.current.set(e.key, sig);
      const store = (list: ReportMetadata[]) => {
        if (sigsRef.current.get(e.key) === undefined) return;
        setData((d) => {
          const n = new Map(d);
          n.set(e.key, new Map(list.map((m) => [m.filename, m])));
          return n;
        });
      };
      getEpisodeReportsMetadata({
        patient: e.person,
        episode: e.episode,
        specialty: e.specialty,
        vaultPath: vaultPath || null,
      }).then(store, () => store([]));
    },
    [sigsRef, vaultPath],
  );

  const signature = open.map((e) => `${e.key}\u0001${sigOf(e)}`).join('\u0002');
  const lastLoad = useRef(load);
  useEffect(() => {
    // A new vault path reloads every open episode.
    if (lastLoad.current !== load) {
      lastLoad.current = load;
      loadedSig.current.clear();
    }
    for (const e of openRef.current) if (loadedSig.current.get(e.key) !== sigOf(e)) load(e);
    const keys = new Set(openRef.current.map((e) => e.key));
    for (const k of [...loadedSig.current.keys()]) if (!keys.has(k)) loadedSig.current.delete(k);
    setData((d) => {
      if ([...d.keys()].every((k) => keys.has(k))) return d;
      return new Map([...d].filter(([k]) => keys.has(k)));
    });
  }, [signature, load, openRef]);

  // Only the episode the event names is read again: a restart announces every interrupted report
  // of the vault one by one.
  useBackendEvent('report-generation-updated', (payload) => {
    for (const e of openRef.current) if (e.person === payload.patient && e.episode === payload.episode) load(e);
  });

  return data;
}
