// Figures of the browser build, printed as one table: transfer sizes, page load against fetching and
// compiling the wasm alone, CPU per frame in play, and the wasm heap over a long driven session.
// Usage: node --experimental-websocket tests/web/measure.mjs SITE-DIR [RUNS]
import {mkdtempSync, readdirSync, readFileSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {gzipSync} from 'node:zlib';

import {Browser, designToCss, serve, sleep} from './cdp.mjs';

const site = process.argv[2];
const runs = Number(process.argv[3] || 100);
const out = [];
const say = (name, value) => {
  out.push([name, value]);
  console.log(`${name}: ${value}`);
};
const mb = (bytes) => (bytes / 1048576).toFixed(2) + ' MB';

// --- transfer size -------------------------------------------------------------------------------
let raw = 0, gz = 0;
for (const f of readdirSync(site).filter((f) => !f.startsWith('.') && !/\.(br|gz)$/.test(f))) {
  const body = readFileSync(join(site, f));
  raw += body.length;
  gz += gzipSync(body, {level: 9}).length;
  if (/\.(wasm|js|data)$/.test(f)) say(`size ${f}`, `${mb(body.length)} raw, ${mb(gzipSync(body, {level: 9}).length)} gzip`);
}
say('size site', `${mb(raw)} raw, ${mb(gz)} gzip`);

const server = await serve(site);
const profile = mkdtempSync(join(tmpdir(), 'hoopstreak-measure-'));
const browser = await Browser.launch(profile);
try {
  // --- load: navigation to the first drawn frame and to the title, against the wasm alone ------------
  const loads = [];
  for (let i = 0; i < 3; ++i) {
    const page = await browser.newPage(390, 844, 3, true);
    await page.beforeScripts(`
      window.addEventListener('hoopstreak-ready', () => {
        window.tReady = performance.now();
        requestAnimationFrame(() => requestAnimationFrame(() => { window.tFrame = performance.now(); }));
        const poll = () => {
          if (hoopstreakQuery('scene').startsWith('scene TitleScene')) window.tTitle = performance.now();
          else requestAnimationFrame(poll);
        };
        poll();
      });`);
    await page.conn.send('Network.enable');
    await page.conn.send('Network.setCacheDisabled', {cacheDisabled: true});
    await page.goto(server.url + '?measure');
    await page.waitUntil('window.tTitle > 0', 60000, 'the title');
    const t = await page.eval(`({ready: tReady, frame: tFrame, title: tTitle,
                                  saves: performance.getEntriesByName('hoopstreak-saves-loaded')[0].startTime,
                                  script: performance.getEntriesByName(new URL(window.hoopstreakBuild ? hoopstreakBuild.js : 'hoopstreak.js', location).href)[0].responseEnd})`);
    // Builds with asset packages name their files in window.hoopstreakBuild; older ones had one .data.
    const floor = await page.eval(`(async () => {
      const b = window.hoopstreakBuild;
      const t0 = performance.now();
      await WebAssembly.compileStreaming(fetch(b ? b.wasm : 'hoopstreak.wasm', {cache: 'no-store'}));
      const t1 = performance.now();
      const data = b ? b.sets[Module._hoopstreak_texture_set()].filter((p) => p.group === 'logo' || p.group === 'title')
                          .map((p) => p.url) : ['hoopstreak.data'];
      await Promise.all(data.map(async (u) => (await fetch(u, {cache: 'no-store'})).arrayBuffer()));
      return {wasm: t1 - t0, wasmAndData: performance.now() - t0};
    })()`);
    loads.push({...t, ...floor});
    await page.close();
  }
  const median = (k) => loads.map((l) => l[k]).sort((a, b) => a - b)[1].toFixed(0) + ' ms';
  say('load: navigation to hoopstreak.js fetched', median('script'));
  say('load: navigation to the saves loaded from IndexedDB', median('saves'));
  say('load: navigation to main() done', median('ready'));
  say('load: navigation to the first drawn frame', median('frame'));
  say('load: navigation to the title scene (after the logo scene)', median('title'));
  say('floor: fetch + compile of the .wasm alone', median('wasm'));
  say('floor: that plus fetching the assets the title needs', median('wasmAndData'));

  // --- CPU per frame in play ----------------------------------------------------------------------
  {
    const page = await browser.newPage(390, 844, 3, true);
    await page.beforeScripts(`window.frames_ = 0; (function f() { ++window.frames_; requestAnimationFrame(f); })();`);
    await page.goto(server.url);
    await page.waitUntil("hoopstreakQuery('scene').startsWith('scene TitleScene') && " +
                         "hoopstreakQuery('scene').includes('transition=0')", 60000, 'the title');
    const start = designToCss({w: 390, h: 844}, 320, 448);
    await page.tap(start.x, start.y);
    await page.waitUntil("hoopstreakQuery('state').startsWith('state 23')", 20000, 'play');
    await page.conn.send('Performance.enable');
    const metric = async () => {
      const {metrics} = await page.conn.send('Performance.getMetrics');
      const m = Object.fromEntries(metrics.map((x) => [x.name, x.value]));
      return {task: m.TaskDuration, script: m.ScriptDuration, frames: await page.eval('window.frames_')};
    };
    const a = await metric();
    await sleep(5000);
    const b = await metric();
    const frames = b.frames - a.frames;
    say('play: browser frames in 5 s', frames);
    say('play: main-thread task time per frame', ((b.task - a.task) * 1000 / frames).toFixed(2) + ' ms');
    say('play: script time per frame', ((b.script - a.script) * 1000 / frames).toFixed(2) + ' ms');
    say('play: wasm memory of the playing page', mb(await page.eval('wasmMemory.buffer.byteLength')));

    // Whole runs through real touches, then the goal screen: what the heap of the playing page needs.
    const realRuns = Number(process.env.HOOPSTREAK_MEASURE_PAGE_RUNS || 10);
    const tapAt = async (x, y) => {
      const p = designToCss({w: 390, h: 844}, x, y);
      await page.tap(p.x, p.y);
    };
    const t0 = Date.now();
    for (let run = 0; run < realRuns; ++run) {
      if (run > 0) await tapAt(320, 451);  // RETRY
      await page.waitUntil("hoopstreakQuery('state').startsWith('state 23')", 30000, 'play');
      // A miss, so the run ends: the marker far from the band.
      await page.waitUntil(`Math.abs(Number(hoopstreakQuery('node 444/446').match(/ y=(\\S+)/)[1]) -
                                     Number(hoopstreakQuery('node 444/445').match(/ y=(\\S+)/)[1])) > 250`,
                           30000, 'a moment to miss');
      await tapAt(320, 300);
      await page.waitUntil("hoopstreakQuery('state').startsWith('state 25')", 30000, 'the result');
      await sleep(1500);
    }
    await tapAt(490, 271);  // GOALS
    await page.waitUntil("hoopstreakQuery('scene').startsWith('scene GoalScene')", 30000, 'goals');
    await sleep(2000);
    say(`play: wasm memory after ${realRuns} runs by touch and the goal screen (${((Date.now() - t0) / 1000).toFixed(0)} s)`,
        mb(await page.eval('wasmMemory.buffer.byteLength')));
    await page.close();
  }

  // --- heap over a long driven session ----------------------------------------------------------------
  {
    const page = await browser.newPage(390, 844, 1, false);
    await page.goto(server.url + '?drive&seed=3');
    await page.waitUntil('window.hoopstreakReady === true', 60000, 'the driver');
    const heap = () => page.eval('wasmMemory.buffer.byteLength');
    const start = await heap();
    const t0 = Date.now();
    await page.eval("hoopstreakDrive('step 130')");
    const title = await heap();
        const played = await page.eval(`(() => {
      const d = hoopstreakDrive, y = (t) => Number(t.match(/ y=(\\S+)/)[1]);
      const state = () => Number(d('state').match(/state (\\d+)/)[1]);
      let played = 0;
      window.heapAt = {};
      for (let run = 0; run < ${runs}; ++run) {
        d(run === 0 ? 'touch begin 320 448' : 'touch begin 320 451');  // START, then RETRY
        d(run === 0 ? 'touch end 320 448' : 'touch end 320 451');
        for (let i = 0; i < 600 && state() !== 23; ++i) d('step 5');
        for (let i = 0; i < 600; ++i) {  // a miss: the marker far from the band
          if (Math.abs(y(d('node 444/446')) - y(d('node 444/445'))) > 250) break;
          d('step');
        }
        d('touch begin 320 300');
        d('touch end 320 300');
        for (let i = 0; i < 600 && state() !== 25; ++i) d('step 5');
        d('step 150');
        ++played;
        if ([1, 10, 50].includes(played)) heapAt[played] = wasmMemory.buffer.byteLength;
      }
      return played;
    })()`, 1800000);
    const plays = (await page.eval(`hoopstreakDrive('save DKTypeIntegerPlayerDataPlayNum')`)).split('\n')[0];
    say(`heap: driven runs (${plays})`, `${played} in ${((Date.now() - t0) / 1000).toFixed(0)} s`);
    say('heap: wasm memory at start', mb(start));
    say('heap: wasm memory on the title', mb(title));
    for (const [n, bytes] of Object.entries(await page.eval('window.heapAt'))) say(`heap: after ${n} runs`, mb(bytes));
    say(`heap: wasm memory after ${played} runs`, mb(await heap()));
    await page.close();
  }
} finally {
  await browser.close();
  await server.close();
  rmSync(profile, {recursive: true, force: true});
}
