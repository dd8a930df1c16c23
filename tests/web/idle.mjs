// What the page costs while its title is left alone: CPU seconds of Chromium's renderer and GPU processes
// over a stretch with no input, against the floor page (a canvas of the same size that only clears WebGL),
// and against the same title with its frames held (hoopstreakHold: the frame callbacks run, the game draws
// nothing), each in a browser of its own so they share no process. A benchmark: it prints figures and
// never fails on a time.
// Usage: node --experimental-websocket tests/web/idle.mjs SITE-DIR [--seconds 30] [--runs 3]
//
// CPU time is utime + stime of /proc/PID/stat (every thread of the process) for each process under the
// browser, by the --type= of its command line, read before and after the stretch.
import {execFileSync} from 'node:child_process';
import {mkdtempSync, readdirSync, readFileSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';

import {Browser, serve, sleep} from './cdp.mjs';
import {glRendererExpression, median, parseArgs, serveFloor} from './floor.mjs';

const args = parseArgs(process.argv.slice(2), {seconds: '30', runs: '3'});
const site = args.positional[0];
if (!site) {
  console.error('usage: idle.mjs SITE-DIR [--seconds 30] [--runs 3]');
  process.exit(2);
}
if (typeof WebSocket === 'undefined') {
  console.error('idle: this node has no WebSocket; run it with node 20 --experimental-websocket');
  process.exit(2);
}
const seconds = Number(args.seconds);
const runs = Number(args.runs);
const kTick = Number(execFileSync('getconf', ['CLK_TCK']).toString().trim());
const kKinds = ['renderer', 'gpu', 'browser', 'other'];

// pid -> {ppid, cpu seconds} of every process now; a process gone between the reads is left out.
function processes() {
  const out = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      // The command's name is in parentheses and may hold spaces: the fields start after the last ')'.
      const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      out.set(Number(name), {ppid: Number(f[1]), cpu: (Number(f[11]) + Number(f[12])) / kTick});
    } catch (e) {
      // gone
    }
  }
  return out;
}

function kindOf(pid, browserPid) {
  if (pid === browserPid) return 'browser';
  let cmd = '';
  try {
    cmd = readFileSync(`/proc/${pid}/cmdline`, 'utf8');
  } catch (e) {
    return 'other';
  }
  if (cmd.includes('--type=renderer')) return 'renderer';
  if (cmd.includes('--type=gpu-process')) return 'gpu';
  return 'other';  // zygotes, the network service, storage, audio
}

// CPU seconds by kind of the browser's process tree now: {renderer, gpu, browser, other, pids}.
function treeCpu(browserPid) {
  const all = processes();
  const inTree = new Set([browserPid]);
  for (let grew = true; grew;) {
    grew = false;
    for (const [pid, p] of all) {
      if (!inTree.has(pid) && inTree.has(p.ppid)) {
        inTree.add(pid);
        grew = true;
      }
    }
  }
  const out = {renderer: 0, gpu: 0, browser: 0, other: 0, pids: {}};
  for (const pid of inTree) {
    if (!all.has(pid)) continue;
    const kind = kindOf(pid, browserPid);
    out[kind] += all.get(pid).cpu;
    out.pids[pid] = {kind, cpu: all.get(pid).cpu};
  }
  return out;
}

// Over the stretch; a process that started meanwhile counts from nothing.
function spent(before, after) {
  const out = {renderer: 0, gpu: 0, browser: 0, other: 0, busiestRenderer: 0};
  for (const [pid, p] of Object.entries(after.pids)) {
    const d = p.cpu - (before.pids[pid] ? before.pids[pid].cpu : 0);
    out[p.kind] += d;
    if (p.kind === 'renderer') out.busiestRenderer = Math.max(out.busiestRenderer, d);
  }
  return out;
}

// One page in a fresh browser: `open(page)` brings it to the state to measure; then `seconds` alone.
async function measure(open) {
  const profile = mkdtempSync(join(tmpdir(), 'hoopstreak-idle-'));
  const browser = await Browser.launch(profile);
  try {
    const page = await browser.newPage(390, 844, 3, true);
    const info = await open(page);
    await sleep(2000);  // what loading left behind settles
    const before = treeCpu(browser.proc.pid);
    const frames0 = await page.eval('window.idleFrames');
    await sleep(seconds * 1000);
    const frames1 = await page.eval('window.idleFrames');
    const after = treeCpu(browser.proc.pid);
    await page.close();
    return {...spent(before, after), frames: frames1 - frames0, ...info};
  } finally {
    await browser.close();
    rmSync(profile, {recursive: true, force: true});
  }
}

const kCountFrames = 'window.idleFrames = 0; (function f() { ++window.idleFrames; requestAnimationFrame(f); })();';
const titleSettled = "window.hoopstreakReady === true && hoopstreakQuery('scene').startsWith('scene TitleScene') && " +
                     "hoopstreakQuery('scene').includes('transition=0')";

const server = await serve(site);
const floor = await serveFloor();
const results = {title: [], held: [], floor: []};
try {
  for (let run = 0; run < runs; ++run) {
    let canvas = [0, 0];
    const openTitle = (hold) => async (page) => {
      await page.beforeScripts(kCountFrames);
      await page.goto(server.url);
      await page.waitUntil(titleSettled, 120000, 'the title');
      canvas = await page.eval("[document.getElementById('canvas').width, document.getElementById('canvas').height]");
      if (hold) await page.eval('hoopstreakHold(true)');
      return {gl: await page.eval(glRendererExpression)};
    };
    results.title.push(await measure(openTitle(false)));
    results.held.push(await measure(openTitle(true)));
    results.floor.push(await measure(async (page) => {
      await page.beforeScripts(kCountFrames);
      await page.goto(`${floor.url}?w=${canvas[0]}&h=${canvas[1]}`);
      await page.waitUntil('window.floorReady === true', 60000, 'the floor');
      return {gl: await page.eval('window.floorGl')};
    }));
    for (const k of Object.keys(results)) {
      const r = results[k][run];
      console.log(`run ${run + 1} ${k}: renderer ${r.renderer.toFixed(2)} s (busiest ${r.busiestRenderer.toFixed(2)}), ` +
                  `gpu ${r.gpu.toFixed(2)} s, browser ${r.browser.toFixed(2)} s, other ${r.other.toFixed(2)} s, ` +
                  `${r.frames} frames`);
    }
    console.log(`canvas ${canvas.join('x')}`);
  }
} finally {
  await floor.close();
  await server.close();
}

const m = (k, key) => median(results[k].map((r) => r[key]));
console.log(`\nCPU seconds over ${seconds} s with no input, medians of ${runs} runs (fresh browser each); ` +
            `GL: ${results.floor[0].gl}\n`);
console.log('| page | renderer | GPU process | browser | other | frames | renderer / floor | GPU / floor |');
console.log('|---|---|---|---|---|---|---|---|');
const names = {title: 'the title', held: 'the title, frames held', floor: 'floor (clear only)'};
for (const k of Object.keys(results)) {
  console.log(`| ${names[k]} | ${kKinds.map((kind) => `${m(k, kind).toFixed(2)} s`).join(' | ')} | ` +
              `${m(k, 'frames').toFixed(0)} | ${(m(k, 'renderer') / m('floor', 'renderer')).toFixed(2)} | ` +
              `${(m(k, 'gpu') / m('floor', 'gpu')).toFixed(2)} |`);
}
