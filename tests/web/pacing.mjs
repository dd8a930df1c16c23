// Frame pacing of the playing page on a phone (390 x 844 CSS px, pixel ratio 3, touch) at a few CPU
// throttling rates, against a floor page that only clears WebGL, in the same run. A benchmark: it prints
// figures and never fails on a time.
// Usage: node --experimental-websocket tests/web/pacing.mjs SITE-DIR [--rates 1,4,6] [--runs 3] [--play 20]
//        [--ratio 3]   (the device pixel ratio: 2 shows what a canvas of two pixels a CSS pixel costs)
//
// Every frame's time comes from inside the page: the timestamps of requestAnimationFrame, recorded by an
// init script that runs before the page's own. That is the clock the game's loop runs on (its frame is a
// frame callback too), it needs no trace to be parsed, and a frame the compositor or the software GL
// holds back shows as a late callback, since Chromium sends no new frame while the last one is not drawn.
// The same script wraps texImage2D and texSubImage2D of both WebGL contexts to count uploads per frame,
// keeps the 'longtask' entries, and marks the START tap's touch events as the page receives them.
import {mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';

import {Browser, designToCss, serve, sleep} from './cdp.mjs';
import {glRendererExpression, median, parseArgs, serveFloor} from './floor.mjs';

const args = parseArgs(process.argv.slice(2), {rates: '1,4,6', runs: '3', play: '20', title: '3', ratio: '3', late: ''});
const site = args.positional[0];
if (!site) {
  console.error('usage: pacing.mjs SITE-DIR [--rates 1,4,6] [--runs 3] [--play SECONDS] [--title SECONDS] [--ratio 3] [--late yes]');
  process.exit(2);
}
if (typeof WebSocket === 'undefined') {
  console.error('pacing: this node has no WebSocket; run it with node 20 --experimental-websocket');
  process.exit(2);
}
const rates = args.rates.split(',').map(Number);
const runs = Number(args.runs);
const playSeconds = Number(args.play);
const titleSeconds = Number(args.title);
const kViewport = {w: 390, h: 844};
const kStates = {title: 12, countDown: 22, play: 23};

// The recorder, before the page's scripts. Frame i begins at t[i]; what happens until t[i + 1] (the game's
// frame i, uploads, tasks) is frame i's. state[i] is the game's state as frame i began, once the tool
// asks for it (window.pacingWatch): before that the page is loading and is not asked.
const kRecorder = `(() => {
  const rec = window.pacing = {t: [], state: [], calls: [], bytes: [], loadCalls: 0, loadBytes: 0,
                               longtasks: [], marks: [], handler: []};
  const texel = (format, type) => {
    // UNSIGNED_SHORT_5_6_5, _4_4_4_4, _5_5_5_1: two bytes a texel whatever the format.
    if (type === 0x8363 || type === 0x8033 || type === 0x8034) return 2;
    const channels = {0x1906: 1, 0x1909: 1, 0x190a: 2, 0x1907: 3, 0x1908: 4, 0x1903: 1, 0x8227: 2}[format] || 4;
    const size = {0x1401: 1, 0x1400: 1, 0x1403: 2, 0x1402: 2, 0x140b: 2, 0x8d61: 2, 0x1405: 4, 0x1404: 4,
                  0x1406: 4}[type] || 1;
    return channels * size;
  };
  const sourceSize = (s) => s ? [s.videoWidth || s.naturalWidth || s.displayWidth || s.width || 0,
                                 s.videoHeight || s.naturalHeight || s.displayHeight || s.height || 0] : [0, 0];
  // The bytes a call hands the GL: none for a texture allocated without pixels.
  const bytesOf = (name, a) => {
    if (name === 'texImage2D') {
      if (a.length >= 8) return a[8] ? a[3] * a[4] * texel(a[6], a[7]) : 0;
      const [w, h] = sourceSize(a[5]);
      return w * h * texel(a[3], a[4]);
    }
    if (a.length >= 8) return a[8] ? a[4] * a[5] * texel(a[6], a[7]) : 0;
    const [w, h] = sourceSize(a[6]);
    return w * h * texel(a[4], a[5]);
  };
  // A call's width and height: from its arguments, or from the picture it hands over.
  const sizeOf = (name, a) => {
    if (a.length >= 8) return name === 'texImage2D' ? [a[3], a[4]] : [a[4], a[5]];
    return sourceSize(a[a.length - 1]);
  };
  rec.uploads = [];  // [frame, call, width, height, bytes]
  const count = (name, a) => {
    const bytes = bytesOf(name, a);
    const i = rec.t.length - 1;
    rec.uploads.push([window.pacingWatch ? i : -1, name, ...sizeOf(name, a), bytes]);
    if (i < 0 || !window.pacingWatch) {
      ++rec.loadCalls;
      rec.loadBytes += bytes;
    } else {
      ++rec.calls[i];
      rec.bytes[i] += bytes;
    }
  };
  for (const C of [window.WebGLRenderingContext, window.WebGL2RenderingContext]) {
    if (!C) continue;
    for (const name of ['texImage2D', 'texSubImage2D']) {
      const original = C.prototype[name];
      C.prototype[name] = function(...a) {
        count(name, a);
        return original.apply(this, a);
      };
    }
  }
  const stateNow = () => {
    if (!window.pacingWatch || typeof window.hoopstreakQuery !== 'function') return -1;
    return Number((window.hoopstreakQuery('state').match(/^state (\\d+)/) || [])[1]);
  };
  const tick = (now) => {
    rec.t.push(now);
    rec.state.push(stateNow());
    rec.calls.push(0);
    rec.bytes.push(0);
    requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
  try {
    new PerformanceObserver((list) => {
      for (const e of list.getEntries()) rec.longtasks.push([e.startTime, e.duration]);
    }).observe({type: 'longtask', buffered: true});
  } catch (e) {
    rec.noLongtasks = String(e);
  }
  // First and last on the way of a touch event: the time between is what the page's handlers took.
  for (const type of ['touchstart', 'touchend']) {
    let began = 0;
    addEventListener(type, () => {
      began = performance.now();
      rec.marks.push([type, began]);
    }, {capture: true});
    addEventListener(type, () => rec.handler.push([type, began, performance.now() - began]));
  }
})();`;

// The shooter, in the page for the play phase: one look a frame, as bot.mjs does, and a tap on the canvas
// when the marker will stand on the band at the next frame (the tap is read then), a shot's flight after
// the last. Aim.mjs holds and steps the frames instead, which would be the very thing measured here. After
// a miss it retries from the result. It stops after `seconds`; window.shooter says what it did.
const shooter = (seconds) => `(() => {
  const q = (line) => hoopstreakQuery(line);
  const state = () => Number((q('state').match(/^state (\\d+)/) || [])[1]);
  const field = (line, name) => Number((line.match(new RegExp(' ' + name + '=(\\\\S+)')) || [])[1]);
  const canvas = document.getElementById('canvas');
  const toCss = (x, y) => {
    const r = canvas.getBoundingClientRect();
    const k = Math.min(r.width / 640, r.height / 1136);
    return [r.left + (r.width - 640 * k) / 2 + x * k, r.top + (r.height - 1136 * k) / 2 + (1136 - y) * k];
  };
  let finger = 100;
  const tap = (x, y) => {
    const [cx, cy] = toCss(x, y);
    const t = new Touch({identifier: finger++, target: canvas, clientX: cx, clientY: cy, pageX: cx, pageY: cy,
                         screenX: cx, screenY: cy, radiusX: 4, radiusY: 4, force: 1});
    for (const type of ['touchstart', 'touchend']) {
      const now = type === 'touchstart' ? [t] : [];
      canvas.dispatchEvent(new TouchEvent(type, {bubbles: true, cancelable: true, composed: true, touches: now,
                                                 targetTouches: now, changedTouches: [t]}));
    }
  };
  const tapNode = (path) => {
    const line = q('node ' + path);
    if (!line.startsWith('node ')) return false;
    tap(field(line, 'wx'), field(line, 'wy'));
    return true;
  };
  const s = window.shooter = {shots: 0, misses: 0, retries: 0, done: false};
  const end = performance.now() + ${seconds * 1000};
  let last = NaN, wait = 0, inResult = 0, wasPlaying = false;
  const look = () => {
    if (performance.now() > end) {
      s.done = true;
      return;
    }
    requestAnimationFrame(look);
    const st = state();
    if (st === ${kStates.play}) {
      wasPlaying = true;
      inResult = 0;
      if (wait > 0) {
        --wait;
        return;
      }
      const ball = field(q('node 444/446'), 'y'), band = field(q('node 444/445'), 'y');
      const reach = (field(q('node 444/445/-1'), 'sy') * 375 + 62) * 0.5;  // half of the overlap's reach
      const next = ball + (ball - last);
      last = ball;
      if (Number.isFinite(next + band + reach) && Math.abs(next - band) < reach) {
        tap(320, 300);
        ++s.shots;
        wait = 90;  // the ball lands and the gauge comes back
        last = NaN;
      }
    } else if (st === 24 || st === 25) {
      if (wasPlaying) ++s.misses;
      wasPlaying = false;
      // The result panel drops in; a review question may stand over its buttons.
      if (st === 25 && ++inResult === 120) tapNode('430/652');
      if (st === 25 && inResult === 140 && tapNode('430/610')) ++s.retries;
      if (inResult > 300) inResult = 0;
    }
  };
  requestAnimationFrame(look);
  return true;
})()`;

const ms = (x) => (Number.isFinite(x) ? x.toFixed(1) : '-');

// Frame durations of [from, to) with their labels: {d: [ms...], i: [index...]}.
function framesOf(rec, from, to) {
  const d = [], idx = [];
  for (let i = Math.max(0, from); i < Math.min(to, rec.t.length - 1); ++i) {
    d.push(rec.t[i + 1] - rec.t[i]);
    idx.push(i);
  }
  return {d, idx};
}

// The figures of one recorded page over frames [from, to), and per phase ({name: [from, to)}).
function figures(rec, from, to, phases) {
  const {d, idx} = framesOf(rec, from, to);
  const late = (limit) => d.filter((x) => x > limit).length;
  const f = {
    frames: d.length,
    late20: late(20), late33: late(33),
    late20Share: (100 * late(20)) / Math.max(1, d.length),
    late33Share: (100 * late(33)) / Math.max(1, d.length),
    longest: Math.max(0, ...d),
    median: median(d),
    uploadCalls: 0, uploadBytes: 0, maxCalls: 0, maxBytes: 0, uploadFrames: 0,
  };
  for (const i of idx) {
    f.uploadCalls += rec.calls[i];
    f.uploadBytes += rec.bytes[i];
    f.maxCalls = Math.max(f.maxCalls, rec.calls[i]);
    f.maxBytes = Math.max(f.maxBytes, rec.bytes[i]);
    if (rec.calls[i] > 0) ++f.uploadFrames;
  }
  for (const [name, [a, b]] of Object.entries(phases || {})) {
    const p = framesOf(rec, a, b);
    f[`longest ${name}`] = p.d.length ? Math.max(...p.d) : NaN;
    let calls = 0;
    for (const i of p.idx) calls += rec.calls[i];
    f[`uploads ${name}`] = calls;
  }
  return f;
}

async function pageWith(browser, rate) {
  const page = await browser.newPage(kViewport.w, kViewport.h, Number(args.ratio), true);
  await page.conn.send('Emulation.setCPUThrottlingRate', {rate});
  await page.beforeScripts(kRecorder);
  return page;
}

// One run of the game: title, the START tap, the count-down, `playSeconds` of aimed shots.
async function measureGame(browser, url, rate) {
  const page = await pageWith(browser, rate);
  try {
    await page.goto(url);
    await page.waitUntil("window.hoopstreakReady === true && hoopstreakQuery('scene').startsWith('scene TitleScene') && " +
                         "hoopstreakQuery('scene').includes('transition=0')", 120000, 'the title');
    const canvas = await page.eval("[document.getElementById('canvas').width, document.getElementById('canvas').height]");
    const titleFrom = await page.eval('window.pacingWatch = true, pacing.t.length');
    await sleep(titleSeconds * 1000);
    const start = designToCss(kViewport, 320, 448);
    const tapFrame = await page.eval('pacing.t.length');
    await page.tap(start.x, start.y);
    await page.waitUntil(`hoopstreakQuery('state').startsWith('state ${kStates.play}\\n')`, 120000, 'play');
    await page.eval(shooter(playSeconds));
    await page.waitUntil('window.shooter.done', (playSeconds + 60) * 1000, 'the end of play');
    const rec = await page.eval('window.pacing');
    const shots = await page.eval('window.shooter');
    const to = rec.t.length - 1;
    const firstIn = (state, from) => {
      for (let i = from; i < to; ++i) if (rec.state[i] === state) return i;
      return to;
    };
    const countDown = firstIn(kStates.countDown, tapFrame);
    const tapEnd = Math.min(to, countDown + 5);  // the count-down scene's first frames: its build and uploads
    const play = firstIn(kStates.play, tapEnd);
    const phases = {title: [titleFrom, tapFrame], 'START tap': [tapFrame, tapEnd], 'count-down': [tapEnd, play],
                    play: [play, to]};
    const f = figures(rec, titleFrom, to, phases);
    // The START tap as the page received it, and the longest task from just before it to the count-down's.
    const touch = rec.marks.find(([type, t]) => type === 'touchstart' && t >= rec.t[tapFrame]);
    const tapAt = touch ? touch[1] : rec.t[tapFrame];
    const until = rec.t[Math.min(to, play)] + 500;
    const around = rec.longtasks.filter(([s, d]) => s + d >= tapAt - 100 && s <= until);
    f['longest task at START'] = around.length ? Math.max(...around.map(([, d]) => d)) : 0;
    f['long tasks at START'] = around.length;
    const handler = (type) => (rec.handler.find(([kind, t]) => kind === type && t >= tapAt) || [0, 0, NaN])[2];
    f['START touch handlers'] = handler('touchstart') + handler('touchend');
    // Which uploads each phase made, by call and size, for the run's log line.
    f.uploadKinds = {};
    for (const [name, [a, b]] of Object.entries(phases)) {
      const kinds = {};
      for (const [i, call, w, h] of rec.uploads)
        if (i >= a && i < b) kinds[`${call} ${w}x${h}`] = (kinds[`${call} ${w}x${h}`] || 0) + 1;
      f.uploadKinds[name] = Object.entries(kinds).sort((x, y) => y[1] - x[1]).map(([k, n]) => `${n} x ${k}`).join(', ');
    }
    // --late yes: each late frame with its phase and the uploads made in the frame before it.
    if (args.late)
      for (let i = titleFrom + 1; i <= to; ++i) {
        const d = rec.t[i] - rec.t[i - 1];
        if (d <= 20) continue;
        const phase = Object.entries(phases).find(([, [a, b]]) => i >= a && i < b);
        console.log(`  late frame ${i}: ${d.toFixed(1)} ms, ${phase ? phase[0] : 'end'}, state ${rec.state[i - 1]}, ` +
                    `${rec.calls[i - 1]} uploads of ${(rec.bytes[i - 1] / 1048576).toFixed(2)} MB before it`);
      }
    f['load upload calls'] = rec.loadCalls;
    f['load upload bytes'] = rec.loadBytes;
    f.shots = shots.shots;
    f.misses = shots.misses;
    f.longtaskSupport = rec.noLongtasks || 'yes';
    f.canvas = canvas;
    f.seconds = (rec.t[to] - rec.t[titleFrom]) / 1000;
    return f;
  } finally {
    await page.close();
  }
}

// The floor for as many seconds as the game's run took, at the same rate.
async function measureFloor(browser, url, rate, seconds, canvas) {
  const page = await pageWith(browser, rate);
  try {
    await page.goto(`${url}?w=${canvas[0]}&h=${canvas[1]}`);
    await page.waitUntil('window.floorReady === true', 60000, 'the floor');
    const from = await page.eval('window.pacingWatch = true, pacing.t.length');
    await sleep(seconds * 1000);
    const rec = await page.eval('window.pacing');
    const gl = await page.eval('window.floorGl');
    return {...figures(rec, from, rec.t.length - 1), gl};
  } finally {
    await page.close();
  }
}

const server = await serve(site);
const floor = await serveFloor();
const profile = mkdtempSync(join(tmpdir(), 'hoopstreak-pacing-'));
const browser = await Browser.launch(profile);
const results = {};  // rate -> {game: [figures...], floor: [figures...]}
try {
  const probe = await browser.newPage(kViewport.w, kViewport.h, Number(args.ratio), true);
  await probe.goto('about:blank');
  console.log(`WebGL renderer: ${await probe.eval(glRendererExpression)}`);
  console.log(`browser: ${(await browser.conn.send('Browser.getVersion')).product}`);
  await probe.close();
  for (const rate of rates) {
    results[rate] = {game: [], floor: []};
    for (let run = 0; run < runs; ++run) {
      const g = await measureGame(browser, server.url, rate);
      const fl = await measureFloor(browser, floor.url, rate, g.seconds, g.canvas);
      results[rate].game.push(g);
      results[rate].floor.push(fl);
      console.log(`rate ${rate} run ${run + 1}: game ${g.frames} frames, ${g.late20} > 20 ms, ${g.late33} > 33 ms, ` +
                  `longest ${ms(g.longest)} ms, ${g.shots} shots ${g.misses} misses, canvas ${g.canvas.join('x')}; ` +
                  `floor ${fl.frames} frames, ${fl.late20} > 20 ms, ${fl.late33} > 33 ms, longest ${ms(fl.longest)} ms`);
      for (const [phase, kinds] of Object.entries(g.uploadKinds)) if (kinds) console.log(`  uploads, ${phase}: ${kinds}`);
    }
  }
} finally {
  await browser.close();
  await floor.close();
  await server.close();
  rmSync(profile, {recursive: true, force: true});
}

// The table: one row a figure, one column a rate, medians of the runs.
const m = (list, key) => median(list.map((f) => f[key]));
const rows = [
  ['frames recorded (title to the end of play)',
   (r) => `${m(r.game, 'frames').toFixed(0)} in ${m(r.game, 'seconds').toFixed(1)} s`],
  ['median frame', (r) => `${ms(m(r.game, 'median'))} ms`],
  ['frames > 20 ms', (r) => `${m(r.game, 'late20').toFixed(0)} (${m(r.game, 'late20Share').toFixed(1)} %)`],
  ['frames > 33 ms', (r) => `${m(r.game, 'late33').toFixed(0)} (${m(r.game, 'late33Share').toFixed(1)} %)`],
  ['longest frame', (r) => `${ms(m(r.game, 'longest'))} ms`],
  ...['title', 'START tap', 'count-down', 'play'].map((p) => [`longest frame: ${p}`,
                                                               (r) => `${ms(m(r.game, `longest ${p}`))} ms`]),
  ['longest task from the START tap to play (longtask, > 50 ms)', (r) => `${ms(m(r.game, 'longest task at START'))} ms`],
  ['the START tap\'s touch handlers (touchstart + touchend)', (r) => `${m(r.game, 'START touch handlers').toFixed(2)} ms`],
  ['texture upload calls (title to the end of play)', (r) => m(r.game, 'uploadCalls').toFixed(0)],
  ['texture upload bytes', (r) => `${(m(r.game, 'uploadBytes') / 1048576).toFixed(2)} MB`],
  ['most upload calls in one frame', (r) => m(r.game, 'maxCalls').toFixed(0)],
  ['most upload bytes in one frame', (r) => `${(m(r.game, 'maxBytes') / 1048576).toFixed(2)} MB`],
  ['frames with uploads', (r) => m(r.game, 'uploadFrames').toFixed(0)],
  ...['title', 'START tap', 'count-down', 'play'].map((p) => [`upload calls: ${p}`,
                                                               (r) => m(r.game, `uploads ${p}`).toFixed(0)]),
  ['upload calls / bytes while loading (before the title)',
   (r) => `${m(r.game, 'load upload calls').toFixed(0)} / ${(m(r.game, 'load upload bytes') / 1048576).toFixed(2)} MB`],
  ['shots taken / runs missed (of the aimed taps)', (r) => `${m(r.game, 'shots')} / ${m(r.game, 'misses')}`],
  ['floor: frames (over as long as the game\'s span)', (r) => m(r.floor, 'frames').toFixed(0)],
  ['floor: median frame', (r) => `${ms(m(r.floor, 'median'))} ms`],
  ['floor: frames > 20 ms', (r) => `${m(r.floor, 'late20').toFixed(0)} (${m(r.floor, 'late20Share').toFixed(1)} %)`],
  ['floor: frames > 33 ms', (r) => `${m(r.floor, 'late33').toFixed(0)} (${m(r.floor, 'late33Share').toFixed(1)} %)`],
  ['floor: longest frame', (r) => `${ms(m(r.floor, 'longest'))} ms`],
];
console.log(`\nmedians of ${runs} runs; floor GL: ${results[rates[0]].floor[0]?.gl}\n`);
console.log(`| figure | ${rates.map((r) => `CPU x${r}`).join(' | ')} |`);
console.log(`|---|${rates.map(() => '---').join('|')}|`);
for (const [name, get] of rows) console.log(`| ${name} | ${rates.map((r) => get(results[r])).join(' | ')} |`);
