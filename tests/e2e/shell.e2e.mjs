// End-to-end tests of the desktop program: the real window under Xvfb, driven by
// WebKitWebDriver. Run by scripts/test.d/e2e-shell as: node --test shell.e2e.mjs with
// MV_BUILD_DIR set, inside xvfb-run.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { writeFileSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { By, until, shippedBinary, track, scratch, privateEnv, waitFor, startDriver, call, xdotool, quitWithin, limit } from './support.mjs';

test('the page in the window', { timeout: limit(90000) }, async (t) => {
  const { wd, driver } = await startDriver();
  try {
    await wd.wait(until.elementLocated(By.id('app-version')), 15000);

    await t.test('shows the program name and version read through the bridge', async () => {
      assert.equal(await wd.getTitle(), 'Mavrel Vuvod');
      const version = wd.findElement(By.id('app-version'));
      await wd.wait(until.elementTextIs(version, '0.3.11'), 5000);
      assert.equal(await wd.findElement(By.id('app-name')).getText(), 'Mavrel Vuvod');
      assert.match(await wd.getCurrentUrl(), /^app:\/\/localhost\//);
    });

    await t.test('loads under its content-security policy: an inline script is refused', async () => {
      // The refusal is reported by the policy's violation event; a script that was let through
      // has run by the time it is appended.
      const r = await wd.executeAsyncScript(`const done = arguments[0];
        document.addEventListener('securitypolicyviolation', (e) => done({ ran: window.__inlineRan === true, violation: e.violatedDirective }), { once: true });
        const s = document.createElement('script');
        s.textContent = 'window.__inlineRan = true;';
        document.body.appendChild(s);
        if (window.__inlineRan === true) done({ ran: true, violation: null });`);
      assert.equal(r.ran, false);
      assert.match(String(r.violation), /^script-src/);
    });

    await t.test('an application command answers its JSON', async () => {
      const file = join(scratch, 'export.json');
      writeFileSync(file, '{"a": "é"}');
      assert.deepEqual(await call(wd, 'read_export_file', { path: file }), { ok: true, value: '{"a": "é"}' });
      const missing = await call(wd, 'read_export_file', { path: join(scratch, 'nope.json') });
      assert.equal(missing.ok, false);
      assert.equal(missing.error.type, 'FileNotFound');
      assert.deepEqual(await call(wd, 'read_export_file', {}), {
        ok: false,
        error: 'invalid args `path` for command `read_export_file`: command read_export_file missing required key path',
      });
    });

    await t.test('unknown names and non-granted shell commands are refused', async () => {
      assert.deepEqual(await call(wd, 'no_such_command'), { ok: false, error: 'Command no_such_command not found' });
      assert.deepEqual(await call(wd, 'Read_export_file'), { ok: false, error: 'Command Read_export_file not found' });
      for (const cmd of ['process:exit', 'shell:execute', 'window:set_title']) {
        assert.deepEqual(await call(wd, cmd), { ok: false, error: `Command ${cmd} not allowed by ACL` });
      }
    });

    await t.test('granted shell commands answer', async () => {
      assert.deepEqual(await call(wd, 'app:version'), { ok: true, value: '0.3.11' });
      assert.deepEqual(await call(wd, 'window:title'), { ok: true, value: 'Mavrel Vuvod' });
      assert.deepEqual(await call(wd, 'path:join', { paths: ['/v', 'Doe, J', '..', 'x.md'] }), {
        ok: true,
        value: '/v/x.md',
      });
      const refused = await call(wd, 'opener:open_url', { url: 'file:///etc/passwd' });
      assert.equal(refused.ok, false);
    });

    await t.test('the view does not leave the page for local files', async () => {
      await wd.executeScript("location.href = 'file:///etc/hostname';");
      await new Promise((r) => setTimeout(r, 500));
      assert.match(await wd.getCurrentUrl(), /^app:\/\/localhost\//);
      assert.equal(await wd.findElement(By.id('app-version')).getText(), '0.3.11');
    });

    await t.test('Edit > Select All acts on the page', async () => {
      await wd.executeScript('window.getSelection().removeAllRanges();');
      const win = xdotool('search', '--onlyvisible', '--name', '^Mavrel Vuvod$').split('\n')[0];
      // Open File, move right to Edit, and choose its last item.
      xdotool('mousemove', '--window', win, '18', '12', 'click', '1');
      await new Promise((r) => setTimeout(r, 400));
      xdotool('key', 'Right', 'Up', 'Return');
      await waitFor(
        async () => (await wd.executeScript('return window.getSelection().toString();')).includes('0.3.11'),
        5000,
        'the page to be selected',
      );
    });

    await t.test('native boxes: alert does not wait, confirm and open answer when closed', async () => {
      const main = xdotool('search', '--onlyvisible', '--name', '^Mavrel Vuvod$').split('\n')[0];
      // Closes the one other visible window whose name matches `title` with Escape.
      const dismiss = async (title) => {
        const other = await waitFor(
          () => {
            try {
              return xdotool('search', '--onlyvisible', '--name', title).split('\n').find((w) => w && w !== main);
            } catch {
              return undefined;
            }
          },
          5000,
          `a box named ${title}`,
        );
        // No window manager runs: the keyboard goes to the window under the pointer.
        xdotool('mousemove', '--window', other, '4', '4');
        await new Promise((r) => setTimeout(r, 200));
        xdotool('key', 'Escape');
      };
      const alertReturned = await wd.executeScript("return window.alert('Saved') === undefined;");
      assert.equal(alertReturned, true);
      await dismiss('^Mavrel Vuvod$');

      const pending = call(wd, 'dialog:confirm', { message: 'Delete?' });
      await dismiss('^Mavrel Vuvod$');
      assert.deepEqual(await pending, { ok: true, value: false });

      const picking = call(wd, 'dialog:open', { options: { title: 'Select a PDF', filters: [{ name: 'PDF', extensions: ['pdf'] }] } });
      await dismiss('^Select a PDF$');
      assert.deepEqual(await picking, { ok: true, value: null });
    });

    await t.test('events from the shell reach listeners', async () => {
      const r = await wd.executeAsyncScript(`const done = arguments[0];
        const h = window.__mvShell;
        const orig = h.emit;
        h.emit = (name, payload) => { h.emit = orig; orig(name, payload); done({ name, payload }); };
        window.webkit.messageHandlers.mv.postMessage(JSON.stringify({ cmd: 'event:emit', args: { event: 'ping', payload: { n: 1 } } }));`);
      assert.deepEqual(r, { name: 'ping', payload: { n: 1 } });
    });
  } finally {
    await quitWithin(wd);
    driver.kill();
  }
});

test('local storage of the page survives a restart', { timeout: limit(90000) }, async () => {
  for (const step of ['write', 'read']) {
    const { wd, driver } = await startDriver('storage');
    try {
      await wd.wait(until.elementLocated(By.id('app-version')), 15000);
      if (step === 'write') {
        await wd.executeScript("localStorage.setItem('mv_e2e_probe', 'kept');");
      } else {
        assert.equal(await wd.executeScript("return localStorage.getItem('mv_e2e_probe');"), 'kept');
      }
    } finally {
      await quitWithin(wd);
      driver.kill();
      await new Promise((r) => setTimeout(r, 300));
    }
  }
});

function running(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    return !/^\d+ \(.*\) [ZX]/.test(stat);
  } catch {
    return false;
  }
}

function windowPids() {
  try {
    return xdotool('search', '--onlyvisible', '--name', '^Mavrel Vuvod$')
      .split('\n')
      .filter(Boolean)
      .map((w) => Number(xdotool('getwindowpid', w)));
  } catch {
    return [];
  }
}

test('process:restart starts the program again and ends this one', { timeout: limit(60000) }, async () => {
  const { wd, driver } = await startDriver('restart');
  let fresh;
  try {
    await wd.wait(until.elementLocated(By.id('app-version')), 15000);
    const [old] = windowPids();
    assert.ok(old, 'the window belongs to a process');
    // The process may end before the script's answer is out.
    await wd
      .executeScript("window.webkit.messageHandlers.mv.postMessage(JSON.stringify({ cmd: 'process:restart', args: {} }));")
      .catch(() => {});
    await waitFor(() => !running(old), 15000, 'the old process to end');
    fresh = await waitFor(() => windowPids().find((p) => p !== old && running(p)), 20000, 'the new window');
  } finally {
    if (fresh) {
      process.kill(fresh, 'SIGTERM');
      await waitFor(() => !running(fresh), 10000, 'the restarted program to end').catch(() => {});
    }
    await quitWithin(wd);
    driver.kill();
  }
});


test('File > Exit ends the program with exit code 0', { timeout: limit(60000) }, async () => {
  // Arguments change nothing in the shipped program (it has no automation switch).
  const app = track(spawn(shippedBinary, ['--automation', 'ignored.md'], { stdio: ['ignore', 'ignore', 'inherit'], env: privateEnv('exit') }));
  const exited = new Promise((resolve) => app.on('exit', (code, signal) => resolve({ code, signal })));
  try {
    // The native window carries the title; its menu bar starts at its top left corner. A
    // search can also return a window that is gone a moment later, so each candidate is asked
    // for its name and size before it is used.
    const { win, geometry } = await waitFor(
      () => {
        let ids = [];
        try {
          ids = xdotool('search', '--all', '--onlyvisible', '--pid', String(app.pid), '--name', '^Mavrel Vuvod$').split('\n');
        } catch {
          return null;
        }
        for (const id of ids) {
          try {
            if (xdotool('getwindowname', id) !== 'Mavrel Vuvod') continue;
            return { win: id, geometry: xdotool('getwindowgeometry', id) };
          } catch {
            // gone already: try the next one
          }
        }
        return null;
      },
      20000,
      'the window "Mavrel Vuvod"',
    );
    assert.match(geometry, /Geometry: 1200x900/);
    // Open File and choose its only item; tried again when a slow start swallowed the clicks.
    let result = 'still running';
    for (let attempt = 0; attempt < 3 && result === 'still running'; ++attempt) {
      await new Promise((r) => setTimeout(r, 1000));
      xdotool('mousemove', '--window', win, '18', '12', 'click', '1');
      await new Promise((r) => setTimeout(r, 500));
      xdotool('key', 'Down', 'Return');
      result = await Promise.race([exited, new Promise((r) => setTimeout(() => r('still running'), 5000))]);
      if (result === 'still running') xdotool('key', 'Escape');
    }
    assert.deepEqual(result, { code: 0, signal: null });
  } finally {
    // A failed attempt must not leave the program running: the test file would never end.
    if (app.exitCode === null && app.signalCode === null) app.kill('SIGKILL');
  }
});
