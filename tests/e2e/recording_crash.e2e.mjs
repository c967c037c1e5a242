// A recording in the real window, from the web view's test microphone: the program killed while
// it records keeps what was recorded and offers it at the next start, and a piece the program
// refuses is shown while recording, with what came before it kept on disk.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import { existsSync, readFileSync, readdirSync, statSync } from "node:fs";
import { extname, join } from "node:path";
import {
  By,
  clickRow,
  defaultVault,
  limit,
  must,
  pageReady,
  quitWithin,
  reloadWithVault,
  scratch,
  screenshot,
  startDriver,
  waitFor,
  windowPid,
} from "./support.mjs";

const ENV = "recording-crash";
const PERSON = "Ida Veld (1979-07-07)";
const DOMAIN = "Occupational Medicine";
const EPISODE = "Episode_2026-02-02";
// The program's private temporary folder under the run's XDG_RUNTIME_DIR.
const temp = join(scratch, ENV, "run", "com.torvexa.mavrel-vault");

const filesStarting = (prefix) =>
  existsSync(temp)
    ? readdirSync(temp)
        .filter((n) => n.startsWith(prefix))
        .map((n) => join(temp, n))
    : [];
const pageText = (wd) => wd.executeScript("return document.body.innerText");
const recorderText = (wd) =>
  wd.executeScript(
    `const r = document.querySelector('[data-recorder-state]'); return r ? r.innerText : '';`,
  );

async function clickButton(wd, label) {
  const button = await wd.wait(
    async () =>
      (
        await wd.findElements(
          By.xpath(`//button[normalize-space(.)="${label}"]`),
        )
      )[0],
    20000,
    `the button "${label}"`,
  );
  await wd.executeScript(
    'arguments[0].scrollIntoView({block: "center"}); arguments[0].click();',
    button,
  );
}

// The seconds of audio in a file, as ffmpeg counts them when it decodes the whole file.
function decodedSeconds(file) {
  const run = spawnSync(
    "ffmpeg",
    [
      "-hide_banner",
      "-nostats",
      "-stats_period",
      "3600",
      "-i",
      file,
      "-f",
      "null",
      "-",
    ],
    {
      encoding: "utf8",
    },
  );
  const times = [
    ...String(run.stderr).matchAll(/time=(\d+):(\d+):(\d+(?:\.\d+)?)/g),
  ];
  assert.ok(
    times.length > 0,
    `ffmpeg read no time from ${file}: ${run.stderr}`,
  );
  const [, h, m, s] = times[times.length - 1];
  return Number(h) * 3600 + Number(m) * 60 + Number(s);
}

// The person and episode the recording is saved to, picked in the sidebar as for any recording.
async function pickEpisode(wd) {
  await reloadWithVault(wd, By.css('[data-testid="person-node"]'), 30000);
  await clickRow(wd, "Ida Veld");
  await clickRow(wd, DOMAIN);
  await clickRow(wd, "Episode 2026-02-02");
  await waitFor(
    async () => (await pageText(wd)).includes("Person: Ida Veld"),
    15000,
    "the person in the form",
  );
}

test("a recording kept through a crash", { timeout: limit(420000) }, async (t) => {
  let program = await startDriver(ENV);
  try {
    await pageReady(program.wd, 30000);

    await t.test(
      "killed after a minute of recording, the next start offers it and keeps it in the vault",
      async () => {
        const { wd } = program;
        await must(wd, "save_patient_metadata", {
          patient: PERSON,
          metadata: {
            name: "Ida Veld",
            first_name: "Ida",
            last_name: "Veld",
            date_of_birth: "1979-07-07",
          },
        });
        await must(wd, "save_episode_metadata", {
          patient: PERSON,
          episode: EPISODE,
          specialty: DOMAIN,
          firstSickDayDate: "2026-02-02",
          isPreventative: false,
        });
        await pickEpisode(wd);
        await clickButton(wd, "Record");
        await waitFor(
          async () => /Recording\s*01:00/.test(await recorderText(wd)),
          90000,
          "a minute recorded",
        );
        const [live] = filesStarting("mavrel_live_");
        assert.ok(live, "the recording being made is on disk");
        const pid = windowPid();
        process.kill(pid, "SIGKILL");
        await waitFor(
          () => {
            // Gone, or a zombie that its driver has not reaped yet.
            try {
              return /\) Z/.test(readFileSync(`/proc/${pid}/stat`, "utf8"));
            } catch {
              return true;
            }
          },
          10000,
          "the program gone",
        );
        const kept = statSync(live).size;
        const keptSeconds = decodedSeconds(live);
        console.log(
          `killed after 60 s: ${kept} bytes on disk, ${keptSeconds.toFixed(2)} s of audio`,
        );
        program.driver.kill();

        program = await startDriver(ENV);
        await pageReady(program.wd, 30000);
        const next = program.wd;
        await pickEpisode(next);
        const offer = await next.wait(
          async () =>
            (
              await next.findElements(
                By.css('[aria-label="Interrupted recording"]'),
              )
            )[0],
          20000,
          "the offer of the interrupted recording",
        );
        const text = await offer.getText();
        assert.match(
          text,
          /A recording of \d+:\d\d was interrupted when the program closed\./,
        );
        await screenshot(next, "recording-crash-1-offer.png");
        assert.ok(
          existsSync(live),
          "the sweep of the new start kept the recording",
        );

        await clickButton(next, "Save to vault");
        const folder = join(
          defaultVault(ENV),
          PERSON,
          DOMAIN,
          EPISODE,
          "Recordings",
        );
        const stored = await waitFor(
          () =>
            (existsSync(folder)
              ? readdirSync(folder).filter((n) =>
                  n.endsWith("_recording" + extname(live)),
                )
              : [])[0],
          20000,
          "the recording in the vault",
        ).catch(async (e) => {
          await screenshot(next, "recording-crash-1-not-saved.png");
          throw new Error(`${e.message}; the page: ${await pageText(next)}`);
        });
        const seconds = decodedSeconds(join(folder, stored));
        console.log(
          `offer "${text.split("\n")[0]}"; stored ${stored}: ${seconds.toFixed(2)} s`,
        );
        assert.ok(seconds >= 58, `stored ${seconds} s`);
        assert.equal(existsSync(live), false);
        await waitFor(
          async () =>
            (
              await next.findElements(
                By.css('[aria-label="Interrupted recording"]'),
              )
            ).length === 0,
          10000,
          "the offer gone",
        );
      },
    );

    await t.test(
      "a piece the program refuses is shown while recording, and the recording so far stays",
      async () => {
        const wd = program.wd;
        await clickButton(wd, "Record");
        const live = await waitFor(
          () => filesStarting("mavrel_live_")[0],
          20000,
          "the recording being made",
        );
        await waitFor(() => statSync(live).size > 0, 20000, "its first piece");
        // The file cannot be written any more: the next piece is refused.
        execFileSync("chattr", ["+i", live]);
        try {
          await waitFor(
            async () =>
              /The recording could not be written: .+\. What was recorded so far is kept\./.test(
                await pageText(wd),
              ),
            20000,
            "the refusal shown",
          );
          const size = statSync(live).size;
          assert.ok(size > 0, "what was recorded is on disk");
          await waitFor(
            async () => (await recorderText(wd)).includes("Recording ready"),
            20000,
            "the recording held",
          );
          await screenshot(wd, "recording-crash-2-refused-piece.png");
          console.log(
            `refused piece: ${size} bytes kept; shown: ${(await pageText(wd)).match(/The recording could not be written:[^\n]*/)?.[0]}`,
          );
        } finally {
          execFileSync("chattr", ["-i", live]);
        }
      },
    );
  } finally {
    await quitWithin(program.wd);
    program.driver.kill();
  }
});
