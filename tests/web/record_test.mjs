// Runs played on the real page in headless Chromium (its own frame loop, the browser's jittering frame
// times, touches through the page's touch events) by a bot with a player's timing, each run's record taken
// from the page and replayed by the native program (`hoopstreak --verify`): every replayed count must be
// the count the page stored. Several browsers play side by side.
// Usage: node --experimental-websocket tests/web/record_test.mjs SITE-DIR NATIVE-PROGRAM ASSET-DIR OUT-DIR
//        [--runs N (30)] [--browsers B (2)]
import {spawnSync} from 'node:child_process';
import {mkdirSync, mkdtempSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {test} from 'node:test';
import assert from 'node:assert/strict';

import {pageBot as bot} from './bot.mjs';
import {Browser, serve, sleep} from './cdp.mjs';

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const at = args.indexOf(name);
  if (at < 0) return fallback;
  const value = Number(args.splice(at, 2)[1]);
  if (!Number.isInteger(value) || value < 1) {
    console.error(`record_test: ${name} needs a whole number above 0`);
    process.exit(2);
  }
  return value;
};
const runs = option('--runs', 30);
const browsers = Math.min(option('--browsers', 2), runs);
const [site, nativeProgram, assetDir, outDir] = args;
if (!site || !nativeProgram || !assetDir || !outDir) {
  console.error('usage: record_test.mjs SITE-DIR NATIVE-PROGRAM ASSET-DIR OUT-DIR [--runs N] [--browsers B]');
  process.exit(2);
}
if (typeof WebSocket === 'undefined') {
  console.error('record_test: this node has no WebSocket; run it with node 20 --experimental-websocket');
  process.exit(2);
}
const records = join(outDir, 'records');
mkdirSync(records, {recursive: true});

async function playIn(index, count, url) {
  const profile = mkdtempSync(join(tmpdir(), 'hoopstreak-records-'));
  const browser = await Browser.launch(profile);
  const got = [];
  try {
    // A phone's shape at one pixel a point: the software drawing of several browsers at 3x would take
    // every core of a small machine, and the record is the same at any density.
    const page = await browser.newPage(390, 844, 1, true);
    await page.goto(`${url}?seed=${7000 + index}`);
    await page.waitUntil("window.hoopstreakReady && hoopstreakQuery('state').startsWith('state 12')", 120000,
                         'the title');
    await page.eval(bot(9100 + index, count));
    // A long run is about a minute of play; a page that stops answering fails the test, not hangs it.
    const deadline = Date.now() + count * 120000;
    for (;;) {
      const news = await page.eval(`recordBot.results.splice(0)`);
      got.push(...news);
      if (news.length && got.length % 10 === 0) console.log(`record_test: browser ${index}: ${got.length} of ${count} runs`);
      const status = await page.eval('({done: recordBot.done, error: recordBot.error})');
      if (status.done) {
        if (status.error) throw new Error(`browser ${index}: ${status.error}`);
        break;
      }
      if (Date.now() > deadline) throw new Error(`browser ${index}: ${got.length} of ${count} runs in time`);
      await sleep(1000);
    }
    const errors = page.errors.filter((e) => !/favicon/.test(e));
    assert.deepEqual(errors, [], `browser ${index}: the page's errors`);
  } finally {
    await browser.close();
    rmSync(profile, {recursive: true, force: true});
  }
  return got.map((r) => ({...r, browser: index}));
}

test(`${runs} runs played in the page verify natively to the counts the page stored`, async () => {
  const server = await serve(site);
  let results = [];
  const started = Date.now();
  try {
    const shares = Array.from({length: browsers}, (_, i) => Math.floor(runs / browsers) + (i < runs % browsers));
    results = (await Promise.all(shares.map((n, i) => playIn(i, n, server.url)))).flat();
  } finally {
    await server.close();
  }
  const played = (Date.now() - started) / 1000;
  assert.equal(results.length, runs);
  let bytes = 0, seconds = 0, zero = 0, long = 0;
  const wrong = [];
  for (const r of results) {
    const file = join(records, `page-${r.browser}-${r.run}.rec`);
    const data = Buffer.from(r.record, 'base64');
    writeFileSync(file, data);
    bytes += data.length;
    const v = spawnSync(nativeProgram, ['--verify', file, '--assets', assetDir], {encoding: 'utf8'});
    const count = v.status === 0 ? Number(v.stdout.trim()) : NaN;
    if (count !== r.stored) wrong.push(`${file}: stored ${r.stored}, verified ${v.stdout.trim()} ${v.stderr.trim()}`);
    seconds += r.seconds;
    zero += r.stored === 0;
    long += r.stored >= 20;
  }
  console.log(`record_test: ${results.length} page runs in ${played.toFixed(0)} s on ${browsers} browsers: ` +
              `${results.length - wrong.length} verified natively to their stored count; ${zero} of 0, ` +
              `${long} of 20 or more; ${(bytes / results.length / 1024).toFixed(1)} KiB a record on average, ` +
              `${(bytes / 1024 / (seconds / 60)).toFixed(1)} KiB a minute of play (${(seconds / 60).toFixed(1)} min)`);
  assert.deepEqual(wrong, [], 'records that did not verify to their stored count');
});
