// One running copy of the headless host, spoken to in JSON lines.
import { spawn } from 'node:child_process';
import fs from 'node:fs';

export class HostProcess {
  // `onEnd` receives what the copy wrote to stderr once it has ended.
  constructor(exe, env, onEnd = () => {}) {
    this.proc = spawn(exe, ['--stdio'], { env, stdio: ['pipe', 'pipe', 'pipe'] });
    this.onEnd = onEnd;
    this.pending = new Map();
    this.next = 1;
    this.buf = '';
    this.err = '';
    this.exited = new Promise((resolve) => this.proc.on('exit', (code, signal) => resolve({ code, signal })));
    this.proc.stdout.on('data', (d) => {
      this.buf += d;
      let nl;
      while ((nl = this.buf.indexOf('\n')) >= 0) {
        const line = this.buf.slice(0, nl);
        this.buf = this.buf.slice(nl + 1);
        let msg;
        try {
          msg = JSON.parse(line);
        } catch {
          continue;
        }
        const p = this.pending.get(msg.id);
        if (p) {
          this.pending.delete(msg.id);
          p(msg);
        }
      }
    });
    this.proc.stderr.on('data', (d) => (this.err += d));
    this.proc.stdin.on('error', () => {});
  }
  send(line) {
    this.proc.stdin.write(line + '\n');
  }
  // Resolves with {ok} or {err}, or {timeout: true} after `ms`.
  call(cmd, args, ms = 10000) {
    const id = this.next++;
    return new Promise((resolve) => {
      const t = setTimeout(() => {
        this.pending.delete(id);
        resolve({ timeout: true });
      }, ms);
      this.pending.set(id, (m) => {
        clearTimeout(t);
        resolve(m);
      });
      this.send(JSON.stringify({ id, cmd, args }));
    });
  }
  peakMemoryKiB() {
    try {
      const m = fs.readFileSync(`/proc/${this.proc.pid}/status`, 'utf8').match(/VmHWM:\s+(\d+)/);
      return m ? Number(m[1]) : 0;
    } catch {
      return 0;
    }
  }
  async kill() {
    this.proc.kill('SIGKILL');
    await this.exited;
    this.onEnd(this.err);
  }
  async close() {
    this.proc.stdin.end();
    const t = setTimeout(() => this.proc.kill('SIGKILL'), 20000);
    const r = await this.exited;
    clearTimeout(t);
    this.onEnd(this.err);
    return r;
  }
}
