// A small WebDriver BiDi client for Debian's Firefox ESR, spoken straight to its --remote-debugging-port,
// and the virtual display it runs on (headless Firefox has no WebGL). Node 20 with --experimental-websocket.
import {spawn} from 'node:child_process';
import {writeFileSync} from 'node:fs';
import {join} from 'node:path';

function withTimeout(promise, ms, what) {
  let timer;
  return Promise.race([promise, new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`timed out after ${ms} ms: ${what}`)), ms);
  })]).finally(() => clearTimeout(timer));
}
export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Xvfb on a free display number (it says which); resolves to {display, close}.
export async function virtualDisplay(size = '1280x1024x24') {
  const proc = spawn('Xvfb', ['-displayfd', '1', '-screen', '0', size, '-nolisten', 'tcp'],
                     {stdio: ['ignore', 'pipe', 'ignore']});
  const display = await withTimeout(new Promise((resolve, reject) => {
    let out = '';
    proc.stdout.on('data', (d) => {
      out += d;
      if (out.includes('\n')) resolve(':' + out.trim());
    });
    proc.on('exit', (code) => reject(new Error(`Xvfb exited (${code})`)));
  }), 20000, 'Xvfb start');
  return {display, close: () => proc.kill()};
}

// Preferences of a test profile: touch events on (Linux turns them on only with a touch screen), no
// first-run pages, no background traffic.
const kPrefs = {
  'dom.w3c_touch_events.enabled': 1,
  'browser.shell.checkDefaultBrowser': false,
  'browser.startup.homepage_override.mstone': 'ignore',
  'browser.aboutwelcome.enabled': false,
  'datareporting.policy.dataSubmissionEnabled': false,
  'toolkit.telemetry.reportingpolicy.firstRun': false,
  'app.update.disabledForTesting': true,
  'app.normandy.enabled': false,
  'messaging-system.rsexperimentloader.enabled': false,
  'media.autoplay.default': 0,
};

export class Firefox {
  static async launch(profile, display) {
    writeFileSync(join(profile, 'user.js'),
                  Object.entries(kPrefs).map(([k, v]) => `user_pref(${JSON.stringify(k)}, ${JSON.stringify(v)});\n`).join(''));
    const proc = spawn(process.env.FIREFOX || '/usr/bin/firefox-esr',
                       ['--no-remote', '--profile', profile, '--remote-debugging-port=0', 'about:blank'],
                       {stdio: ['ignore', 'ignore', 'pipe'], env: {...process.env, DISPLAY: display, MOZ_CRASHREPORTER_DISABLE: '1'}});
    let stderr = '';
    const url = await withTimeout(new Promise((resolve, reject) => {
      proc.stderr.on('data', (d) => {
        stderr += d;
        const m = stderr.match(/WebDriver BiDi listening on (ws:\/\/\S+)/);
        if (m) resolve(m[1]);
      });
      proc.on('exit', (code) => reject(new Error(`firefox exited (${code}): ${stderr.slice(-2000)}`)));
    }), 60000, 'firefox start');
    const ff = new Firefox();
    ff.proc = proc;
    ff.errors = [];
    ff.console = [];
    ff.nextId = 1;
    ff.pending = new Map();
    ff.ws = await new Promise((resolve, reject) => {
      const ws = new WebSocket(url + '/session');
      ws.addEventListener('open', () => resolve(ws));
      ws.addEventListener('error', () => reject(new Error('cannot connect to ' + url)));
    });
    ff.ws.addEventListener('message', (m) => ff.receive(JSON.parse(m.data)));
    await ff.send('session.new', {capabilities: {}});
    await ff.send('session.subscribe', {events: ['log.entryAdded']});
    ff.context = (await ff.send('browsingContext.getTree', {})).contexts[0].context;
    return ff;
  }
  receive(msg) {
    if (msg.id && this.pending.has(msg.id)) {
      const {resolve, reject, method} = this.pending.get(msg.id);
      this.pending.delete(msg.id);
      if (msg.type === 'error') reject(new Error(`${method}: ${msg.error}: ${msg.message}`));
      else resolve(msg.result);
    } else if (msg.method === 'log.entryAdded') {
      const e = msg.params;
      this.console.push(`${e.level}: ${e.text}`);
      if (e.level === 'error') this.errors.push(e.text);
    }
  }
  send(method, params, timeoutMs = 30000) {
    const id = this.nextId++;
    const p = new Promise((resolve, reject) => this.pending.set(id, {resolve, reject, method}));
    this.ws.send(JSON.stringify({id, method, params}));
    return withTimeout(p, timeoutMs, method);
  }
  async viewport(width, height, devicePixelRatio) {
    await this.send('browsingContext.setViewport', {context: this.context, viewport: {width, height}, devicePixelRatio});
  }
  async goto(url) {
    await this.send('browsingContext.navigate', {context: this.context, url, wait: 'complete'}, 60000);
  }
  // The value of an expression in the page (awaited when it is a promise).
  async eval(expression) {
    const r = await this.send('script.evaluate', {expression, target: {context: this.context}, awaitPromise: true,
                                                  serializationOptions: {maxObjectDepth: 2}});
    if (r.type === 'exception') throw new Error(`${expression}: ${r.exceptionDetails.text}`);
    return plain(r.result);
  }
  async waitUntil(expression, timeoutMs = 60000, what = expression) {
    const end = Date.now() + timeoutMs;
    for (;;) {
      if (await this.eval(expression)) return;
      if (Date.now() > end) throw new Error('timed out waiting for ' + what);
      await sleep(50);
    }
  }
  // A finger (or the mouse) down and up at a CSS pixel of the viewport, through the browser's input.
  async tap(x, y, pointerType = 'touch') {
    await this.send('input.performActions', {context: this.context, actions: [{
      type: 'pointer', id: pointerType, parameters: {pointerType},
      actions: [{type: 'pointerMove', x: Math.round(x), y: Math.round(y)}, {type: 'pointerDown', button: 0},
                {type: 'pause', duration: 40}, {type: 'pointerUp', button: 0}]}]});
    await this.send('input.releaseActions', {context: this.context});
  }
  async screenshot() {
    return Buffer.from((await this.send('browsingContext.captureScreenshot', {context: this.context})).data, 'base64');
  }
  async close() {
    await this.send('browser.close', {}, 10000).catch(() => {});
    const exited = new Promise((r) => this.proc.once('exit', r));
    await withTimeout(exited, 15000, 'firefox exit').catch(() => this.proc.kill('SIGKILL'));
  }
}

// A BiDi remote value as a plain JavaScript one.
function plain(v) {
  switch (v.type) {
    case 'undefined': return undefined;
    case 'null': return null;
    case 'array': return v.value.map(plain);
    case 'object': return Object.fromEntries(v.value.map(([k, x]) => [typeof k === 'string' ? k : plain(k), plain(x)]));
    default: return v.value;
  }
}
