// Page benchmark: the program's memory while a 512 MiB recording is posted to the page's own
// origin, once as one request body and once as the page's transport sends it (parts of at most
// 4 MiB, each appended). Prints the program's resident memory before and its peak during each.
// Run: MV_BUILD_DIR=build xvfb-run -a node --test bench/page/large_recording_post.mjs
import { test } from "node:test";
import { rmSync, statSync, writeFileSync } from "node:fs";
import { until, By, startDriver, windowPid, statusKiB } from "../../tests/e2e/support.mjs";

const BYTES = 512 * 1024 * 1024;
const PART = 4 * 1024 * 1024;


test(
  "a 512 MiB recording posted to the program",
  { timeout: 900000 },
  async () => {
    const { wd, driver } = await startDriver("bench-large-post");
    try {
      await wd.wait(until.elementLocated(By.id("app-version")), 30000);
      await wd.manage().setTimeouts({ script: 600000 });
      const pid = windowPid();
      const mib = (kib) => (kib / 1024).toFixed(0);
      for (const part of [PART, BYTES]) {
        writeFileSync(`/proc/${pid}/clear_refs`, "5"); // the peak from here on
        const before = statusKiB(pid, "VmRSS");
        const r = await wd.executeAsyncScript(
          `const [bytes, part, done] = arguments;
         (async () => {
           const whole = new Uint8Array(bytes);
           for (let i = 0; i < bytes; i += 65536) crypto.getRandomValues(whole.subarray(i, Math.min(bytes, i + 65536)));
           const audio = new Blob([whole], { type: 'audio/webm' });
           let path;
           for (let at = 0; at < bytes; at += part) {
             const query = path === undefined ? 'extension=webm' : 'path=' + encodeURIComponent(path);
             const res = await fetch('/__mv/temp-audio?' + query, { method: 'POST', body: await audio.slice(at, at + part).arrayBuffer() });
             const envelope = await res.json();
             if (!envelope.ok) throw new Error(JSON.stringify(envelope.error));
             path = envelope.value;
           }
           done({ path });
         })().catch((e) => done({ error: String(e) }));`,
          BYTES,
          part,
        );
        if (r.error) throw new Error(r.error);
        const peak = statusKiB(pid, "VmHWM");
        const written = statSync(r.path).size;
        rmSync(r.path, { force: true });
        if (written !== BYTES)
          throw new Error(`wrote ${written} bytes of ${BYTES}`);
        console.log(
          `${part === BYTES ? "one body" : "parts of 4 MiB"}: program ${mib(before)} MiB before, peak ${mib(peak)} MiB, growth ${mib(peak - before)} MiB for a ${mib(BYTES / 1024)} MiB recording`,
        );
      }
    } finally {
      await wd.quit().catch(() => {});
      driver.kill();
    }
  },
);
