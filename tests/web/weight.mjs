// The page's weight on a phone's first visit: for a fresh profile at 390x844 and each pixel ratio, the
// bytes fetched before the first title frame and over a whole play-through (title, a run, the result, the
// goal screen), each file counted at its brotli size; cold times to the first title frame on emulated
// links, and to the first visible pixel. Medians of RUNS (3).
// Usage: node --experimental-websocket tests/web/weight.mjs SITE-DIR [--runs N] [--ratios 1,2,3]
//        [--links fast,10,1.6] [--server node|http-server] [--timeline]
// The site is served as `scripts/web.sh serve` serves it (http-server, precompressed files) unless
// --server node is given (plain files, no compression: how older builds were served).
import {spawn} from 'node:child_process';
import {existsSync, mkdtempSync, readFileSync, rmSync, statSync} from 'node:fs';
import {createServer} from 'node:net';
import {tmpdir} from 'node:os';
import {dirname, join} from 'node:path';
import {fileURLToPath} from 'node:url';
import {brotliCompressSync, constants} from 'node:zlib';

import {Browser, designToCss, serve, sleep} from './cdp.mjs';

const argv = process.argv.slice(2);
const site = argv[0];
const option = (name, fallback) => {
  const i = argv.indexOf('--' + name);
  return i > 0 ? argv[i + 1] : fallback;
};
const runs = Number(option('runs', 3));
const ratios = option('ratios', '1,2,3').split(',').map(Number);
const links = option('links', 'fast,10,1.6').split(',');
const serverKind = option('server', 'http-server');
const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const viewport = {w: 390, h: 844};
// DevTools' emulation: throughput in bytes a second, latency in ms.
const kLinks = {
  'fast': null,
  '10': {latency: 40, downloadThroughput: 10e6 / 8, uploadThroughput: 5e6 / 8},
  '1.6': {latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 0.75e6 / 8},
};

// --- brotli sizes of the site's files ---------------------------------------------------------------

const brotliSizes = new Map();
function brotliSize(urlPath) {
  if (brotliSizes.has(urlPath)) return brotliSizes.get(urlPath);
  let file = join(site, decodeURIComponent(urlPath));
  if (urlPath.endsWith('/')) file = join(file, 'index.html');
  let size = 0;
  if (existsSync(file + '.br')) size = statSync(file + '.br').size;
  else if (existsSync(file))
    size = brotliCompressSync(readFileSync(file), {params: {[constants.BROTLI_PARAM_QUALITY]: 11}}).length;
  brotliSizes.set(urlPath, size);
  return size;
}

// --- the server ------------------------------------------------------------------------------------

function freePort() {
  return new Promise((resolve) => {
    const s = createServer();
    s.listen(0, '127.0.0.1', () => {
      const {port} = s.address();
      s.close(() => resolve(port));
    });
  });
}

async function serveLikeWebSh() {
  const port = await freePort();
  const proc = spawn(join(root, 'scripts', 'web.sh'), ['serve', String(port), site],
                     {stdio: ['ignore', 'ignore', 'pipe'], detached: false});
  let err = '';
  proc.stderr.on('data', (d) => { err += d; });
  const url = `http://127.0.0.1:${port}/`;
  for (let i = 0; i < 100; ++i) {
    try {
      if ((await fetch(url)).ok) break;
    } catch (e) {
      // not listening yet
    }
    if (proc.exitCode !== null) throw new Error('web.sh serve ended: ' + err);
    await sleep(100);
  }
  return {url, close: async () => { proc.kill('SIGTERM'); }};
}

// --- one cold visit ----------------------------------------------------------------------------------

const kSceneTitle = "hoopstreakQuery('scene').startsWith('scene TitleScene')";
const kState = "Number((hoopstreakQuery('state').match(/^state (\\d+)/) || [0, 0])[1])";
// The logo's first live state (2): its picture is in and it draws.
const kLogoStarted = `${kState} >= 2`;
// Built: past its prepare state (10), which it keeps while its package is on the way; it draws from here.
const kTitleBuilt = `${kSceneTitle} && ${kState} >= 11`;

async function visit(server, ratio, link, playThrough) {
  const profile = mkdtempSync(join(tmpdir(), 'hoopstreak-weight-'));
  const browser = await Browser.launch(profile);
  try {
    const page = await browser.newPage(viewport.w, viewport.h, ratio, true);
    await page.conn.send('Network.enable');
    if (kLinks[link]) await page.conn.send('Network.emulateNetworkConditions', {offline: false, ...kLinks[link]});
    // The logo's and the title's first frames, seen from the page's own frame callbacks.
    await page.beforeScripts(`
      (function poll() {
        if (window.hoopstreakReady && !window.tLogo && ${kLogoStarted}) window.tLogo = performance.now();
        if (window.hoopstreakReady && ${kTitleBuilt}) window.tTitle = performance.now();
        else requestAnimationFrame(poll);
      })();`);
    await page.goto(server.url);
    await page.waitUntil('window.tTitle > 0', 400000, 'the title');
    const at = await page.eval(`(() => {
      const paint = performance.getEntriesByName('first-contentful-paint')[0];
      const nav = performance.getEntriesByType('navigation')[0];
      const done = performance.getEntriesByType('resource').filter((r) => r.responseEnd <= tTitle)
                     .map((r) => new URL(r.name).pathname);
      // Each file once: a second request for one (the manifest's icon is the page's icon) revalidates.
      const timeline = performance.getEntriesByType('resource').filter((r) => r.responseEnd <= tTitle)
                         .map((r) => [new URL(r.name).pathname, r.startTime, r.responseStart, r.responseEnd]);
      return {title: tTitle, logo: window.tLogo || NaN, paint: paint ? paint.startTime : NaN, timeline,
              files: [...new Set([nav ? new URL(nav.name).pathname : '/', ...done])]};
    })()`);
    const result = {title: at.title, logo: at.logo, paint: at.paint,
                    titleBytes: at.files.reduce((n, f) => n + brotliSize(f), 0), titleFiles: at.files.length,
                    titleList: at.files, timeline: at.timeline};
    if (playThrough) {
      const tap = async (x, y) => {
        const p = designToCss(viewport, x, y);
        await page.tap(p.x, p.y);
      };
      await page.waitUntil(kSceneTitle + " && hoopstreakQuery('scene').includes('transition=0')", 60000, 'title');
      await tap(320, 448);  // START
      await page.waitUntil("hoopstreakQuery('state').startsWith('state 23')", 120000, 'play');
      await page.waitUntil(`Math.abs(Number(hoopstreakQuery('node 444/446').match(/ y=(\\S+)/)[1]) -
                                     Number(hoopstreakQuery('node 444/445').match(/ y=(\\S+)/)[1])) > 250`,
                           30000, 'a moment to miss');
      await tap(320, 300);
      await page.waitUntil("hoopstreakQuery('state').startsWith('state 25')", 30000, 'the result');
      await sleep(1500);
      await tap(490, 271);  // GOALS
      await page.waitUntil("hoopstreakQuery('scene').startsWith('scene GoalScene') && " +
                           "hoopstreakQuery('state').startsWith('state 52')", 120000, 'goals');
      await sleep(2000);
      const all = await page.eval(`[...new Set(['/', ...performance.getEntriesByType('resource').map((r) => new URL(r.name).pathname)])]`);
      result.playBytes = all.reduce((n, f) => n + brotliSize(f), 0);
      result.playFiles = all.length;
    }
    await page.close();
    return result;
  } finally {
    await browser.close();
    rmSync(profile, {recursive: true, force: true});
  }
}

// --- the table -------------------------------------------------------------------------------------

const median = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const mb = (b) => (b / 1e6).toFixed(2) + ' MB';
const s = (ms) => (ms / 1000).toFixed(2) + ' s';

const server = serverKind === 'node' ? await serve(site) : await serveLikeWebSh();
try {
  console.log(`site ${site}, served by ${serverKind}, medians of ${runs}`);
  for (const ratio of ratios) {
    for (const link of links) {
      const results = [];
      for (let i = 0; i < runs; ++i) results.push(await visit(server, ratio, link, link === 'fast'));
      const m = (k) => median(results.map((r) => r[k]));
      const parts = [`ratio ${ratio}`, `link ${link === 'fast' ? 'unthrottled' : link + ' Mbps'}`,
                     `first title frame ${s(m('title'))}`, `first visible pixel ${s(m('paint'))}`,
                     `logo's first frame ${s(m('logo'))}`,
                     `bytes before the title ${mb(m('titleBytes'))} (${m('titleFiles')} files)`];
      if (link === 'fast') parts.push(`bytes for a play-through ${mb(m('playBytes'))} (${m('playFiles')} files)`);
      console.log(parts.join(' | '));
      console.log(`  before the title: ${results[0].titleList.join(' ')}`);
      // --timeline: when each file of the first visit was asked for, began and ended (ms).
      if (argv.includes('--timeline'))
        for (const [path, start, first, end] of results[0].timeline)
          console.log(`    ${path} ${start.toFixed(0)} ${first.toFixed(0)} ${end.toFixed(0)}`);
    }
  }
} finally {
  await server.close();
}
