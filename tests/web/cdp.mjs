// A small client of Chromium's DevTools protocol: starts Debian's headless Chromium on a profile, opens
// pages and sends commands. Node 20 with --experimental-websocket gives the WebSocket.
import {spawn} from 'node:child_process';
import {createServer, request as httpRequest} from 'node:http';
import {readFile} from 'node:fs/promises';
import {extname, join, normalize} from 'node:path';

const kTypes = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.png': 'image/png', '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
};

// Passes a request on to `target` (an http URL ending in /) as it came, its path past `prefix` appended.
function forward(req, res, prefix, target) {
  const url = new URL(req.url.slice(prefix.length), target);
  const out = httpRequest(url, {method: req.method, headers: {...req.headers, host: url.host}}, (answer) => {
    res.writeHead(answer.statusCode, answer.headers);
    answer.pipe(res);
  });
  out.on('error', () => {
    if (!res.headersSent) res.writeHead(502, {'Content-Type': 'text/plain'});
    res.end('no board');
  });
  req.pipe(out);
}

// A static server of `dir` on 127.0.0.1 (a free port); resolves to {url, close}. `cacheControl` is what
// every response says (by default: revalidate each time). `proxy` ({prefix, target}) sends the requests
// under a path to another server, as a site sends /board/ to its leaderboard.
export function serve(dir, cacheControl = 'no-cache', proxy = null) {
  const server = createServer(async (req, res) => {
    if (proxy && req.url.startsWith(proxy.prefix)) return forward(req, res, proxy.prefix, proxy.target);
    // A site without a leaderboard, for the tests that are not about it: no answer of the board's, so the
    // page keeps its runs and says nothing (a 404 would be a console error in every test).
    if (!proxy && req.url.startsWith('/board/')) return res.writeHead(204).end();
    const path = normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname));
    const file = join(dir, path.endsWith('/') ? path + 'index.html' : path);
    if (!file.startsWith(dir)) {
      res.writeHead(403).end();
      return;
    }
    try {
      const body = await readFile(file);
      res.writeHead(200, {'Content-Type': kTypes[extname(file)] || 'application/octet-stream',
                          'Cache-Control': cacheControl});
      res.end(body);
    } catch (e) {
      res.writeHead(404).end();
    }
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({
    url: `http://127.0.0.1:${server.address().port}/`,
    close: () => new Promise((r) => { server.closeAllConnections(); server.close(r); }),
  })));
}

// The game's design units (640 x 1136, origin bottom left) to CSS pixels of a viewport, through the
// letterbox that keeps the whole portrait screen visible.
export function designToCss(viewport, x, y) {
  const s = Math.min(viewport.w / 640, viewport.h / 1136);
  return {x: (viewport.w - 640 * s) / 2 + x * s, y: (viewport.h - 1136 * s) / 2 + (1136 - y) * s};
}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Long: on a loaded two-core machine the software GL of headless Chromium presents a frame (and takes the
// next touch, or a screenshot) tens of seconds late after a run of stepped frames; the tests are not about
// that.
const kProtocolTimeoutMs = 150000;

function withTimeout(promise, ms, what) {
  let timer;
  return Promise.race([promise, new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`timed out after ${ms} ms: ${what}`)), ms);
  })]).finally(() => clearTimeout(timer));
}

// One protocol connection (the browser's or a page's).
class Connection {
  constructor(ws) {
    this.ws = ws;
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = [];
    ws.addEventListener('message', (m) => {
      const msg = JSON.parse(m.data);
      if (msg.id && this.pending.has(msg.id)) {
        const {resolve, reject, method} = this.pending.get(msg.id);
        this.pending.delete(msg.id);
        if (msg.error) reject(new Error(`${method}: ${msg.error.message}`));
        else resolve(msg.result);
      } else if (msg.method) {
        for (const l of this.listeners) l(msg.method, msg.params);
      }
    });
  }
  static open(url) {
    return new Promise((resolve, reject) => {
      const ws = new WebSocket(url);
      ws.addEventListener('open', () => resolve(new Connection(ws)));
      ws.addEventListener('error', () => reject(new Error('cannot connect to ' + url)));
    });
  }
  send(method, params = {}, timeoutMs = kProtocolTimeoutMs) {
    const id = this.nextId++;
    const p = new Promise((resolve, reject) => this.pending.set(id, {resolve, reject, method}));
    this.ws.send(JSON.stringify({id, method, params}));
    // An input event's kind in the message: which of a gesture's events the browser did not take.
    return withTimeout(p, timeoutMs, params.type ? `${method} ${params.type}` : method);
  }
  on(listener) {
    this.listeners.push(listener);
  }
  waitFor(method, timeoutMs = 30000) {
    return withTimeout(new Promise((resolve) => this.on((m, p) => m === method && resolve(p))), timeoutMs,
                       method);
  }
  close() {
    this.ws.close();
  }
}

// A page: evaluates expressions, collects the console and errors.
export class Page {
  constructor(conn) {
    this.conn = conn;
    this.console = [];  // {type, text}
    this.errors = [];   // texts of console errors and uncaught exceptions
    conn.on((method, p) => {
      if (method === 'Runtime.consoleAPICalled') {
        const text = p.args.map((a) => a.value !== undefined ? String(a.value) : a.description || '').join(' ');
        this.console.push({type: p.type, text});
        if (p.type === 'error' || p.type === 'assert') this.errors.push(text);
      } else if (method === 'Runtime.exceptionThrown') {
        this.errors.push(p.exceptionDetails.exception?.description || p.exceptionDetails.text);
      } else if (method === 'Log.entryAdded' && p.entry.level === 'error') {
        this.errors.push(`${p.entry.source}: ${p.entry.text} ${p.entry.url || ''}`);
      }
    });
  }
  async init(width, height, scale, mobile) {
    await this.conn.send('Runtime.enable');
    await this.conn.send('Log.enable');
    await this.conn.send('Page.enable');
    await this.conn.send('Emulation.setDeviceMetricsOverride',
                         {width, height, deviceScaleFactor: scale, mobile});
    if (mobile) await this.conn.send('Emulation.setTouchEmulationEnabled', {enabled: true, maxTouchPoints: 5});
  }
  async goto(url) {
    const loaded = this.conn.waitFor('Page.loadEventFired', 60000);
    await this.conn.send('Page.navigate', {url});
    await loaded;
  }
  async reload() {
    const loaded = this.conn.waitFor('Page.loadEventFired', 60000);
    await this.conn.send('Page.reload', {ignoreCache: true});
    await loaded;
  }
  // Runs before the page's own scripts on every load.
  async beforeScripts(source) {
    await this.conn.send('Page.addScriptToEvaluateOnNewDocument', {source});
  }
  async eval(expression, timeoutMs = kProtocolTimeoutMs) {
    const r = await this.conn.send('Runtime.evaluate', {expression, returnByValue: true, awaitPromise: true},
                                   timeoutMs);
    if (r.exceptionDetails) throw new Error(`${expression}: ${r.exceptionDetails.exception?.description}`);
    return r.result.value;
  }
  async waitUntil(expression, timeoutMs = 60000, what = expression) {
    const end = Date.now() + timeoutMs;
    for (;;) {
      if (await this.eval(expression)) return;
      if (Date.now() > end) throw new Error('timed out waiting for ' + what);
      await sleep(50);
    }
  }
  async close() {
    await this.conn.send('Page.close').catch(() => {});
    this.conn.close();
  }
  async screenshot() {
    const r = await this.conn.send('Page.captureScreenshot', {format: 'png'});
    return Buffer.from(r.data, 'base64');
  }
  // A finger down and up at a CSS pixel, through the browser's real touch input.
  async tap(x, y, id = 1) {
    await this.conn.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [{x, y, id}]});
    await sleep(40);
    await this.conn.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
  }
  // A left click; `move` first moves the pointer there, as a mouse does (a pen or a touchpad tap may not).
  async click(x, y, move = true) {
    if (move) await this.conn.send('Input.dispatchMouseEvent', {type: 'mouseMoved', x, y});
    await this.conn.send('Input.dispatchMouseEvent', {type: 'mousePressed', x, y, button: 'left', clickCount: 1});
    await sleep(40);
    await this.conn.send('Input.dispatchMouseEvent', {type: 'mouseReleased', x, y, button: 'left', clickCount: 1});
  }
  async key(key, code, keyCode) {
    for (const type of ['keyDown', 'keyUp'])
      await this.conn.send('Input.dispatchKeyEvent', {type, key, code, windowsVirtualKeyCode: keyCode});
  }
}

// Debian's headless Chromium on a profile directory.
export class Browser {
  static async launch(profile, extraArgs = []) {
    const args = ['--headless', '--no-sandbox', '--disable-gpu-sandbox', '--enable-unsafe-swiftshader',
                  '--use-angle=swiftshader', '--no-first-run', '--no-default-browser-check',
                  '--disable-background-networking', '--disable-component-update', '--disable-sync',
                  '--mute-audio', `--user-data-dir=${profile}`, '--remote-debugging-port=0',
                  ...extraArgs, 'about:blank'];
    const proc = spawn(process.env.CHROMIUM || '/usr/bin/chromium', args, {stdio: ['ignore', 'ignore', 'pipe']});
    let stderr = '';
    const endpoint = await withTimeout(new Promise((resolve, reject) => {
      proc.stderr.on('data', (d) => {
        stderr += d;
        const m = stderr.match(/DevTools listening on (ws:\/\/\S+)/);
        if (m) resolve(m[1]);
      });
      proc.on('exit', (code) => reject(new Error(`chromium exited (${code}): ${stderr.slice(-2000)}`)));
    }), 30000, 'chromium start');
    const b = new Browser();
    b.proc = proc;
    b.http = new URL(endpoint).host;
    b.conn = await Connection.open(endpoint);
    return b;
  }
  async newPage(width, height, scale = 1, mobile = false) {
    const {targetId} = await this.conn.send('Target.createTarget', {url: 'about:blank'});
    const list = await (await fetch(`http://${this.http}/json/list`)).json();
    const target = list.find((t) => t.id === targetId);
    const page = new Page(await Connection.open(target.webSocketDebuggerUrl));
    await page.init(width, height, scale, mobile);
    return page;
  }
  async close() {
    try {
      await this.conn.send('Browser.close', {}, 10000);
    } catch (e) {
      // already gone
    }
    const exited = new Promise((r) => this.proc.once('exit', r));
    await withTimeout(exited, 10000, 'chromium exit').catch(() => this.proc.kill('SIGKILL'));
  }
}
