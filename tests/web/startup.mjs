// The page's start-up in headless Chromium (390 x 844 CSS px, pixel ratio 3, touch), at each CPU
// throttling rate: medians of fresh loads (no HTTP cache, no service worker) of when the .wasm's response
// ended, when it was instantiated, when the saves were read, when main() began and ended, and when the
// logo's first frame was drawn, all from the navigation; then the same from the .wasm's end.
// The times are taken by a script the page gets before its own, so a page of any build is measured alike.
// Several sites (a build before a change, and after it) take turns load by load, so that what else the
// machine does falls on each alike.
// Usage: node --experimental-websocket tests/web/startup.mjs SITE-DIR [SITE-DIR...] [--runs N] [--rates 1,6]
import {mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';

import {Browser, serve} from './cdp.mjs';

const argv = process.argv.slice(2);
const option = (name, fallback) => {
  const i = argv.indexOf(name);
  return i >= 0 && i + 1 < argv.length ? argv.splice(i, 2)[1] : fallback;
};
const runs = Number(option('--runs', '5'));
const rates = option('--rates', '1,6').split(',').map(Number);
const sites = argv;
if (!sites.length || !(runs >= 1) || rates.some((r) => !(r >= 1))) {
  console.error('usage: startup.mjs SITE-DIR [SITE-DIR...] [--runs N] [--rates 1,6]');
  process.exit(2);
}

// Instantiation from the page's own call, main's start from the runtime's last step before it, main's
// end from the page's hook at its end, and the logo's first frame from the first browser frame, after
// the game's own, whose state is the logo's (the page's rule for taking the loading screen away).
const kProbe = `(() => {
  const at = (name) => { if (!(name in window.__startup)) window.__startup[name] = performance.now(); };
  window.__startup = {};
  const instantiate = WebAssembly.instantiateStreaming;
  WebAssembly.instantiateStreaming = (...a) => instantiate.apply(WebAssembly, a).then((r) => (at('instantiated'), r));
  let module;
  Object.defineProperty(window, 'Module', {configurable: true, get: () => module, set: (m) => {
    if (m === module) return;  // the runtime's own \`var Module\` assigns it again
    module = m;
    const initialized = m.onRuntimeInitialized;
    m.onRuntimeInitialized = function () {
      at('mainStart');
      if (initialized) return initialized.apply(this, arguments);
    };
    const started = m.hoopstreakStarted;
    m.hoopstreakStarted = function () {
      at('mainEnd');
      requestAnimationFrame(function poll() {
        const state = Number((hoopstreakQuery('state').match(/^state (\\d+)/) || [])[1]);
        if (state >= 2) at('logoFrame');
        else requestAnimationFrame(poll);
      });
      return started.apply(this, arguments);
    };
  }});
})();`;

const kPoints = [['wasm', 'the .wasm\'s response end'], ['instantiated', 'instantiation done'],
                 ['saves', 'the saves read from IndexedDB'], ['mainStart', 'main() begins'],
                 ['mainEnd', 'main() ends'], ['logoFrame', 'the logo\'s first frame']];

async function load(browser, url, rate) {
  const page = await browser.newPage(390, 844, 3, true);
  try {
    await page.beforeScripts(kProbe);
    await page.conn.send('Network.enable');
    await page.conn.send('Network.setCacheDisabled', {cacheDisabled: true});
    await page.conn.send('Network.setBypassServiceWorker', {bypass: true});
    await page.conn.send('Emulation.setCPUThrottlingRate', {rate});
    await page.goto(url);
    await page.waitUntil('window.__startup && window.__startup.logoFrame > 0', 120000, 'the logo\'s first frame');
    return await page.eval(`(() => {
      const wasm = new URL(window.hoopstreakBuild ? hoopstreakBuild.wasm : 'hoopstreak.wasm', location).href;
      const saves = performance.getEntriesByName('hoopstreak-saves-loaded')[0];
      return {...window.__startup, wasm: performance.getEntriesByName(wasm)[0].responseEnd,
              saves: saves ? saves.startTime : NaN};
    })()`);
  } finally {
    await page.close();
  }
}

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const ms = (x) => (Number.isFinite(x) ? x.toFixed(0) : '-').padStart(7);

const servers = await Promise.all(sites.map((site) => serve(site)));
// One profile: each site's own port is its own origin, with its own saves.
const profile = mkdtempSync(join(tmpdir(), 'hoopstreak-startup-'));
const browser = await Browser.launch(profile);
try {
  // A first load of each makes the saves' database, as a returning player has it; it is not counted.
  for (const server of servers) await load(browser, server.url, 1);
  const loads = sites.map(() => Object.fromEntries(rates.map((r) => [r, []])));
  for (const rate of rates)
    for (let i = 0; i < runs; ++i)
      for (const [s, server] of servers.entries()) loads[s][rate].push(await load(browser, server.url, rate));
  for (const [s, site] of sites.entries()) {
    const table = {};
    for (const rate of rates) {
      const all = loads[s][rate];
      table[rate] = Object.fromEntries(kPoints.map(([k]) => [k, median(all.map((l) => l[k]))]));
      // From the .wasm's end each load on its own, then the median.
      table[rate].fromWasm = Object.fromEntries(kPoints.map(([k]) => [k, median(all.map((l) => l[k] - l.wasm))]));
      table[rate].main = median(all.map((l) => l.mainEnd - l.mainStart));
    }
    console.log(`start-up of ${site}, medians of ${runs} loads (ms)`);
    console.log(`${''.padEnd(32)}${rates.map((r) => `${r}x: from nav  from .wasm`.padStart(26)).join('')}`);
    for (const [k, name] of kPoints)
      console.log(name.padEnd(32) + rates.map((r) => `${ms(table[r][k])}  ${ms(table[r].fromWasm[k])}`.padStart(26)).join(''));
    console.log('main() itself'.padEnd(32) + rates.map((r) => `${ms(table[r].main)}`.padStart(26)).join(''));
  }
} finally {
  await browser.close();
  await Promise.all(servers.map((server) => server.close()));
  rmSync(profile, {recursive: true, force: true});
}
