// Page benchmark: an hour-long recording crossing the bridge as Base64 to save_temp_audio, in
// the real window. Prints the time of the call and the program's peak memory, each beside its
// floor: the same bytes written to disk by a plain process, and the size of the recording.
// Run: MV_BUILD_DIR=build xvfb-run -a node --test bench/page/recording_bridge.mjs
import { test } from 'node:test';
import { readFileSync, writeFileSync, rmSync, fsyncSync, openSync, closeSync } from 'node:fs';
import { randomBytes } from 'node:crypto';
import { join } from 'node:path';
import { until, By, scratch, startDriver, xdotool } from '../../tests/e2e/support.mjs';

// An hour of speech as the recorder writes it (Opus in WebM at about 48 kbit/s).
const BYTES = Math.round((3600 * 48000) / 8);

function peakKiB(pid) {
  const m = /VmHWM:\s+(\d+) kB/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'));
  return m ? Number(m[1]) : NaN;
}

test('an hour of recording through the bridge', { timeout: 300000 }, async () => {
  const { wd, driver } = await startDriver('bench-recording');
  try {
    await wd.wait(until.elementLocated(By.id('app-version')), 15000);
    const win = xdotool('search', '--onlyvisible', '--name', '^Mavrel Vuvod$').split('\n')[0];
    const pid = Number(xdotool('getwindowpid', win));
    const before = peakKiB(pid);
    const r = await wd.executeAsyncScript(
      `const [size, done] = arguments;
       const bytes = new Uint8Array(size);
       for (let i = 0; i < size; i += 65536) crypto.getRandomValues(bytes.subarray(i, Math.min(size, i + 65536)));
       let binary = '';
       for (let i = 0; i < size; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
       const audioBase64 = btoa(binary);
       const t0 = performance.now();
       window.webkit.messageHandlers.mv.postMessage(JSON.stringify({ cmd: 'save_temp_audio', args: { audioBase64, extension: 'webm' } }))
         .then((text) => done({ ms: performance.now() - t0, reply: JSON.parse(text), base64: audioBase64.length }));`,
      BYTES,
    );
    if (!r.reply.ok) throw new Error(JSON.stringify(r.reply));
    const after = peakKiB(pid);
    rmSync(r.reply.value, { force: true });

    // Floor: the same bytes written and flushed by a plain process.
    const file = join(scratch, 'floor.webm');
    const data = randomBytes(BYTES);
    const t0 = performance.now();
    const fd = openSync(file, 'w');
    writeFileSync(fd, data);
    fsyncSync(fd);
    closeSync(fd);
    const floorMs = performance.now() - t0;

    const mib = (n) => (n / 1048576).toFixed(1);
    console.log(`recording ${mib(BYTES)} MiB, Base64 ${mib(r.base64)} MiB`);
    console.log(`bridge call ${r.ms.toFixed(0)} ms; disk write ${floorMs.toFixed(0)} ms; ratio ${(r.ms / floorMs).toFixed(2)}x`);
    console.log(
      `program peak memory ${mib(before * 1024)} MiB before, ${mib(after * 1024)} MiB after; growth ${(((after - before) * 1024) / BYTES).toFixed(2)}x the recording`,
    );
  } finally {
    await wd.quit().catch(() => {});
    driver.kill();
  }
});
