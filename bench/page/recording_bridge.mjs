// Page benchmark: an hour-long recording crossing the bridge in the real window, the way the
// recorder sends it: one piece a second, each posted as its bytes to the page's own origin and
// appended by the program to the temporary recording. Printed beside their floors, built and
// measured in the same run:
//  - what stopping waits for (the last piece appended and the path answered) against writing
//    and flushing the whole recording in a plain process;
//  - the program's peak memory over the hour against the recording's size;
//  - for comparison, the old way: the whole recording as one Base64 text in one JSON message
//    to save_temp_audio.
// The pieces of the hour are sent back to back (in the real recorder they are a second apart).
// Run: MV_BUILD_DIR=build xvfb-run -a node --test bench/page/recording_bridge.mjs
import { test } from "node:test";
import {
  writeFileSync,
  rmSync,
  fsyncSync,
  openSync,
  closeSync,
  statSync,
} from "node:fs";
import { randomBytes } from "node:crypto";
import { join } from "node:path";
import {
  until,
  By,
  scratch,
  startDriver,
  windowPid,
  statusKiB,
} from "../../tests/e2e/support.mjs";

// An hour of speech as the recorder writes it (Opus in WebM at about 48 kbit/s), one piece a
// second.
const SECONDS = 3600;
const BYTES = Math.round((SECONDS * 48000) / 8);


test(
  "an hour of recording through the bridge",
  { timeout: 900000 },
  async () => {
    const { wd, driver } = await startDriver("bench-recording");
    try {
      await wd.wait(until.elementLocated(By.id("app-version")), 15000);
      await wd.manage().setTimeouts({ script: 600000 });
      const pid = windowPid();
      writeFileSync(`/proc/${pid}/clear_refs`, "5"); // the peak from here on
      const before = statusKiB(pid, "VmRSS");

      // The pieces as the recorder gives them (Blobs), sent the way the page's bridge sends them.
      const r = await wd.executeAsyncScript(
        `const [bytes, seconds, done] = arguments;
       (async () => {
         const piece = Math.ceil(bytes / seconds);
         const send = async (blob, path) => {
           const query = path === undefined ? 'extension=webm' : 'path=' + encodeURIComponent(path);
           const res = await fetch('/__mv/temp-audio?' + query, { method: 'POST', body: await blob.arrayBuffer() });
           const envelope = await res.json();
           if (!envelope.ok) throw new Error(JSON.stringify(envelope.error));
           return envelope.value;
         };
         const blobOf = (size) => {
           const b = new Uint8Array(size);
           crypto.getRandomValues(b);
           return new Blob([b], { type: 'audio/webm' });
         };
         let path;
         let sent = 0;
         const t0 = performance.now();
         while (sent + piece < bytes) {
           path = await send(blobOf(piece), path);
           sent += piece;
         }
         const all = performance.now() - t0;
         const last = blobOf(bytes - sent);
         const t1 = performance.now();
         path = await send(last, path);
         done({ path, stopMs: performance.now() - t1, allMs: all, pieces: Math.ceil(bytes / piece) });
       })().catch((e) => done({ error: String(e) }));`,
        BYTES,
        SECONDS,
      );
      if (r.error) throw new Error(r.error);
      const peak = statusKiB(pid, "VmHWM");
      const written = statSync(r.path).size;
      rmSync(r.path, { force: true });
      if (written !== BYTES)
        throw new Error(`wrote ${written} bytes of ${BYTES}`);

      // The old way, for comparison: Base64 in a JSON message (the encoding not timed).
      const old = await wd.executeAsyncScript(
        `const [size, done] = arguments;
       (async () => {
         const bytes = new Uint8Array(size);
         for (let i = 0; i < size; i += 65536) crypto.getRandomValues(bytes.subarray(i, Math.min(size, i + 65536)));
         let binary = '';
         for (let i = 0; i < size; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
         const audioBase64 = btoa(binary);
         const t0 = performance.now();
         const text = await window.webkit.messageHandlers.mv.postMessage(
           JSON.stringify({ cmd: 'save_temp_audio', args: { audioBase64, extension: 'webm' } }),
         );
         done({ ms: performance.now() - t0, reply: JSON.parse(text) });
       })().catch((e) => done({ error: String(e) }));`,
        BYTES,
      );
      if (old.reply?.ok) rmSync(old.reply.value, { force: true });

      // Floor: the same bytes written and flushed by a plain process.
      const file = join(scratch, "floor.webm");
      const data = randomBytes(BYTES);
      const t0 = performance.now();
      const fd = openSync(file, "w");
      writeFileSync(fd, data);
      fsyncSync(fd);
      closeSync(fd);
      const floorMs = performance.now() - t0;
      rmSync(file, { force: true });

      const mib = (n) => (n / 1048576).toFixed(1);
      console.log(`recording ${mib(BYTES)} MiB in ${r.pieces} pieces`);
      console.log(
        `stop: last piece appended ${r.stopMs.toFixed(1)} ms; whole recording written and flushed ${floorMs.toFixed(0)} ms; ratio ${(r.stopMs / floorMs).toFixed(3)}x`,
      );
      console.log(
        `the hour's pieces back to back ${r.allMs.toFixed(0)} ms (${((r.allMs * 1000) / r.pieces).toFixed(0)} us a piece, spread over the hour)`,
      );
      console.log(
        `program peak memory ${mib(peak * 1024)} MiB (${mib(before * 1024)} MiB before); growth ${mib((peak - before) * 1024)} MiB = ${(((peak - before) * 1024) / BYTES).toFixed(2)}x the recording`,
      );
      if (old.ms !== undefined)
        console.log(
          `old way, Base64 in JSON to save_temp_audio: ${old.ms.toFixed(0)} ms; ratio ${(old.ms / floorMs).toFixed(2)}x`,
        );
    } finally {
      await wd.quit().catch(() => {});
      driver.kill();
    }
  },
);
