// The browser facilities the page relies on, in the real window: the microphone (the web
// view's test capture device in the test build), downloads through the save dialog, and
// opening vault folders and documents with the system's default handler.
import { test } from "node:test";
import assert from "node:assert/strict";
import {
  chmodSync,
  existsSync,
  mkdirSync,
  readFileSync,
  statSync,
  writeFileSync,
} from "node:fs";
import { join } from "node:path";
import {
  until,
  By,
  scratch,
  waitFor,
  startDriver,
  call,
  xdotool,
  quitWithin,
  limit,
} from "./support.mjs";

// A desktop handler that only writes down what it was asked to open, registered as the
// default for folders and PDF files in the private data and configuration folders.
function recordingHandler(name) {
  const base = join(scratch, name);
  const log = join(base, "opened.log");
  const apps = join(base, "data", "applications");
  const config = join(base, "config");
  mkdirSync(apps, { recursive: true });
  mkdirSync(config, { recursive: true });
  const script = join(base, "record-open");
  writeFileSync(script, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${log}'\n`);
  chmodSync(script, 0o755);
  writeFileSync(
    join(apps, "mv-test-open.desktop"),
    `[Desktop Entry]\nType=Application\nName=Recorder\nExec=${script} %u\nMimeType=inode/directory;application/pdf;\nNoDisplay=true\n`,
  );
  const defaults =
    "[Default Applications]\ninode/directory=mv-test-open.desktop\napplication/pdf=mv-test-open.desktop\n";
  writeFileSync(join(config, "mimeapps.list"), defaults);
  return { log, env: { XDG_CONFIG_HOME: config } };
}

test("browser facilities of the window", { timeout: limit(120000) }, async (t) => {
  const handler = recordingHandler("facilities");
  const { wd, driver } = await startDriver("facilities", handler.env);
  try {
    await wd.wait(until.elementLocated(By.id("app-version")), 15000);

    await t.test(
      "two seconds recorded from the microphone reach a temporary recording",
      async () => {
        const r = await wd.executeAsyncScript(`const done = arguments[0];
        (async () => {
          const stream = await navigator.mediaDevices.getUserMedia({ audio: true });
          const types = ['audio/webm;codecs=opus', 'audio/webm', 'audio/ogg;codecs=opus', 'audio/mp4'];
          const mime = types.find((m) => MediaRecorder.isTypeSupported(m)) ?? '';
          const rec = new MediaRecorder(stream, mime ? { mimeType: mime } : undefined);
          const parts = [];
          rec.ondataavailable = (e) => { if (e.data.size > 0) parts.push(e.data); };
          const stopped = new Promise((resolve) => { rec.onstop = resolve; });
          rec.start(250);
          await new Promise((resolve) => setTimeout(resolve, 2000));
          rec.stop();
          await stopped;
          stream.getTracks().forEach((track) => track.stop());
          const bytes = new Uint8Array(await new Blob(parts).arrayBuffer());
          let binary = '';
          for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
          const extension = mime.includes('ogg') ? 'ogg' : mime.includes('mp4') ? 'm4a' : 'webm';
          const reply = JSON.parse(await window.webkit.messageHandlers.mv.postMessage(
            JSON.stringify({ cmd: 'save_temp_audio', args: { audioBase64: btoa(binary), extension } })));
          return { mime, size: bytes.length, reply };
        })().then(done, (e) => done({ error: String(e) }));`);
        assert.equal(r.error, undefined, r.error);
        assert.ok(r.size > 1000, `recorded ${r.size} bytes as ${r.mime}`);
        assert.equal(r.reply.ok, true, JSON.stringify(r.reply));
        assert.match(
          r.reply.value,
          /mavrel_recording_[0-9a-f-]+\.(webm|ogg|m4a)$/,
        );
        assert.equal(statSync(r.reply.value).size, r.size);
      },
    );

    await t.test(
      "recorded pieces posted as their bytes are appended to one temporary recording",
      async () => {
        const outside = join(
          scratch,
          "facilities",
          "mavrel_recording_outside.webm",
        );
        mkdirSync(join(scratch, "facilities"), { recursive: true });
        writeFileSync(outside, "x");
        const r = await wd.executeAsyncScript(
          `const [outside, done] = arguments;
        (async () => {
          const post = async (bytes, query) => {
            const res = await fetch('/__mv/temp-audio?' + query, { method: 'POST', body: bytes });
            return res.json();
          };
          const stream = await navigator.mediaDevices.getUserMedia({ audio: true });
          const rec = new MediaRecorder(stream);
          let path;
          let size = 0;
          let pieces = 0;
          let sent = Promise.resolve();
          let failed = null;
          let seen = 0;
          let enough;
          const threePieces = new Promise((resolve) => { enough = resolve; });
          rec.ondataavailable = (e) => {
            if (e.data.size === 0) return;
            if (++seen === 3) enough();
            sent = sent.then(async () => {
              const bytes = await e.data.arrayBuffer();
              const reply = await post(bytes, path === undefined ? 'extension=webm' : 'path=' + encodeURIComponent(path));
              if (!reply.ok) failed = reply;
              else path = reply.value;
              size += bytes.byteLength;
              pieces += 1;
            });
          };
          const stopped = new Promise((resolve) => { rec.onstop = resolve; });
          rec.start(250);
          // The recorder hands over a piece every quarter second; it is stopped once three
          // pieces have come, however slowly the machine delivers them.
          await threePieces;
          rec.stop();
          await stopped;
          await sent;
          stream.getTracks().forEach((track) => track.stop());
          const badExtension = await post(new Uint8Array([1]), 'extension=' + encodeURIComponent('../x'));
          const badPath = await post(new Uint8Array([1]), 'path=' + encodeURIComponent(outside));
          return { path, size, pieces, failed, badExtension, badPath };
        })().then(done, (e) => done({ error: String(e) }));`,
          outside,
        );
        assert.equal(r.error, undefined, r.error);
        assert.equal(r.failed, null, JSON.stringify(r.failed));
        assert.ok(r.pieces > 2, `${r.pieces} pieces`);
        // Still being made: it gets its recording name when the recorder stops.
        assert.match(r.path, /mavrel_live_[0-9a-f-]+_\d+\.webm$/);
        assert.equal(statSync(r.path).size, r.size);
        assert.equal(r.badExtension.ok, false);
        assert.equal(r.badExtension.error.type, "ValidationError");
        assert.equal(r.badPath.ok, false);
        assert.equal(r.badPath.error.type, "ValidationError");
        assert.equal(readFileSync(outside, "utf8"), "x");
      },
    );

    await t.test(
      "a command asked for from the page's origin answers as through the script message",
      async () => {
        const vault = join(scratch, "facilities", "called-vault");
        mkdirSync(vault, { recursive: true });
        const made = await call(wd, "create_patient", {
          name: "Anna Berg",
          dateOfBirth: "1980-05-01",
          vaultPath: vault,
        });
        assert.equal(made.ok, true, JSON.stringify(made));
        const fetched = (message) =>
          wd.executeAsyncScript(
            `const [message, done] = arguments;
            fetch('/__mv/call?call=' + encodeURIComponent(message), { cache: 'no-store' })
              .then(async (res) => done({ status: res.status, store: res.headers.get('Cache-Control'), body: await res.json() }),
                    (e) => done({ error: String(e) }));`,
            message,
          );
        const cases = [
          ["get_all_persons_summary", { vaultPath: vault }],
          ["get_vault_persons", { vaultPath: vault }],
          ["get_vault_persons", { vaultPath: join(vault, "absent") }],
          ["list_appointments", { vaultPath: vault }],
          ["get_time_entries", { vaultPath: vault }],
        ];
        for (const [cmd, args] of cases) {
          const r = await fetched(JSON.stringify({ cmd, args }));
          assert.equal(r.error, undefined, r.error);
          assert.equal(r.status, 200);
          assert.equal(r.store, "no-store");
          assert.deepEqual(r.body, await call(wd, cmd, args), cmd);
        }
        const persons = (
          await fetched(
            JSON.stringify({
              cmd: "get_all_persons_summary",
              args: { vaultPath: vault },
            }),
          )
        ).body;
        assert.deepEqual(
          persons.value.map((p) => p.folder_name),
          ["Anna Berg (1980-05-01)"],
        );
        assert.deepEqual((await fetched("not a message")).body, {
          ok: false,
          error: "invalid IPC message",
        });
        // Nothing else is answered at that address: a document's image there runs no command.
        const folder = "Carl Dahl (1975-03-03)";
        const args = { name: "Carl Dahl", dateOfBirth: "1975-03-03", vaultPath: vault };
        for (const cmd of ["create_patient", "no_such_command"]) {
          const refused = await fetched(JSON.stringify({ cmd, args }));
          assert.deepEqual(refused.body, {
            ok: false,
            error: `not answered at this address: ${cmd}`,
          });
        }
        assert.equal(existsSync(join(vault, folder)), false);
      },
    );

    await t.test(
      "a vault folder and a document open in the default handler; programs do not",
      async () => {
        const vault = join(scratch, "facilities", "vault");
        mkdirSync(join(vault, "Doe, J", "Reports"), { recursive: true });
        const letter = join(vault, "Doe, J", "letter.pdf");
        writeFileSync(letter, "%PDF-1.4\n");
        const program = join(vault, "Doe, J", "run.sh");
        writeFileSync(program, "#!/bin/sh\n");
        chmodSync(program, 0o755);
        const launcher = join(vault, "Doe, J", "open.desktop");
        writeFileSync(launcher, "[Desktop Entry]\n");

        assert.deepEqual(
          await call(wd, "opener:open_path", {
            path: join(vault, "Doe, J", "Reports"),
          }),
          { ok: true, value: null },
        );
        assert.deepEqual(await call(wd, "opener:open_path", { path: letter }), {
          ok: true,
          value: null,
        });
        for (const path of [program, launcher]) {
          assert.deepEqual(await call(wd, "opener:open_path", { path }), {
            ok: false,
            error: `Not allowed to open: ${path}`,
          });
        }
        const opened = await waitFor(
          () =>
            existsSync(handler.log) &&
            readFileSync(handler.log, "utf8").trim().split("\n").length >= 2 &&
            readFileSync(handler.log, "utf8"),
          10000,
          "the handler to be started twice",
        );
        assert.match(opened, /Reports/);
        assert.match(opened, /letter\.pdf/);
        assert.doesNotMatch(opened, /run\.sh|open\.desktop/);
      },
    );

    await t.test(
      "a file the page offers for download is saved where the save dialog says",
      async () => {
        const target = join(scratch, "facilities", "exported-settings.json");
        await wd.executeScript(`const a = document.createElement('a');
        a.href = URL.createObjectURL(new Blob(['{"exported":true}'], { type: 'application/json' }));
        a.download = 'mavrel-settings.json';
        document.body.appendChild(a);
        a.click();
        a.remove();`);
        const main = xdotool(
          "search",
          "--onlyvisible",
          "--name",
          "^Mavrel Vuvod$",
        ).split("\n")[0];
        const box = await waitFor(
          () => {
            try {
              return xdotool("search", "--onlyvisible", "--name", "^Save file$")
                .split("\n")
                .find((w) => w && w !== main);
            } catch {
              return undefined;
            }
          },
          10000,
          "the save dialog",
        );
        // No window manager runs: the keyboard goes to the window under the pointer. The name
        // field has the focus with the suggested name selected; a full path replaces it.
        xdotool("mousemove", "--window", box, "20", "20");
        await new Promise((r) => setTimeout(r, 300));
        xdotool("key", "ctrl+a");
        xdotool("type", "--delay", "5", target);
        xdotool("key", "Return");
        await waitFor(
          () =>
            existsSync(target) &&
            readFileSync(target, "utf8") === '{"exported":true}',
          10000,
          "the saved download",
        );
      },
    );
  } finally {
    await quitWithin(wd);
    driver.kill();
  }
});
