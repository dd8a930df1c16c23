// The page as the leaderboard's client, in headless Chromium on a phone (390 x 844, pixel ratio 3): a run
// played on the page reaches a real board (build/server/hoopstreak-board on SQLite, under the site's
// /board/ as the page expects by default) and the line says where it stands; offline, the next run waits
// in IndexedDB and arrives once when the browser is back online; the board sheet opens from the line and
// closes with Escape, the back gesture and its button, readable at the phone's size.
// Usage: node --experimental-websocket tests/web/board_test.mjs SITE-DIR BOARD-PROGRAM ASSET-DIR OUT-DIR
import {spawn, spawnSync} from 'node:child_process';
import {mkdirSync, mkdtempSync, rmSync, writeFileSync} from 'node:fs';
import {createServer} from 'node:net';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {test} from 'node:test';
import assert from 'node:assert/strict';

import {pageBot} from './bot.mjs';
import {Browser, serve, sleep} from './cdp.mjs';

const [site, boardProgram, assetDir, outDir] = process.argv.slice(2);
if (!site || !boardProgram || !assetDir || !outDir) {
  console.error('usage: board_test.mjs SITE-DIR BOARD-PROGRAM ASSET-DIR OUT-DIR');
  process.exit(2);
}
if (typeof WebSocket === 'undefined') {
  console.error('board_test: this node has no WebSocket; run it with node 20 --experimental-websocket');
  process.exit(2);
}
mkdirSync(outDir, {recursive: true});

const freePort = () => new Promise((resolve) => {
  const s = createServer();
  s.listen(0, '127.0.0.1', () => {
    const {port} = s.address();
    s.close(() => resolve(port));
  });
});

// A board on `db`, answering on `port`; resolves once it answers.
async function startBoard(db, port) {
  const proc = spawn(boardProgram, ['--db', db, '--listen', `127.0.0.1:${port}`, '--assets', assetDir,
                                    '--workers', '1', '--exit-with-parent'], {stdio: ['ignore', 'ignore', 'pipe']});
  let stderr = '';
  proc.stderr.on('data', (d) => (stderr += d));
  for (let i = 0; i < 200; ++i) {
    try {
      const r = await fetch(`http://127.0.0.1:${port}/v1/boards/cvaltrim_highscore`);
      if (r.ok) return proc;
    } catch (e) {
      // not up yet
    }
    if (proc.exitCode !== null) throw new Error('the board stopped: ' + stderr);
    await sleep(50);
  }
  proc.kill('SIGKILL');
  throw new Error('the board did not answer: ' + stderr);
}
const stopBoard = (proc) => new Promise((resolve) => {
  proc.once('exit', resolve);
  proc.kill('SIGTERM');
});
// Rows of the board's own file: what it stored, counted from outside.
const sql = (db, query) => spawnSync('sqlite3', [db, query], {encoding: 'utf8'}).stdout.trim();

test('runs reach the board from the page, wait offline, and the sheet shows where they stand', async () => {
  const work = mkdtempSync(join(tmpdir(), 'hoopstreak-board-page-'));
  const db = join(work, 'board.sqlite');
  const port = await freePort();
  let boardProc = await startBoard(db, port);
  const server = await serve(site, 'no-cache', {prefix: '/board/', target: `http://127.0.0.1:${port}/`});
  const browser = await Browser.launch(join(work, 'profile'));
  try {
    const page = await browser.newPage(390, 844, 3, true);
    await page.goto(`${server.url}?seed=41`);
    await page.waitUntil("window.hoopstreakReady && hoopstreakQuery('state').startsWith('state 12')", 120000,
                         'the title');
    const playOne = async (seed) => {
      await page.eval(pageBot(seed, 1, 6));
      await page.waitUntil('recordBot.done', 180000, 'a run played');
      const bot = await page.eval('({error: recordBot.error, results: recordBot.results})');
      assert.equal(bot.error, '');
      return bot.results[0];
    };

    // 1. A run, and the line: the only player of the day is its first.
    const first = await playOne(5);
    await page.waitUntil("document.getElementById('standing').classList.contains('shown')", 30000, 'the line');
    const line = await page.eval("document.getElementById('standing').textContent");
    assert.equal(line, 'Today #1 of 1 · top 100 %');
    writeFileSync(join(outDir, 'board-line.png'), await page.screenshot());
    const install = await page.eval('hoopstreakBoard().install');
    assert.match(install, /^[0-9a-f]{32}$/);
    assert.equal(sql(db, `SELECT count(*) || ' ' || max(count) FROM runs WHERE install = '${install}'`),
                 `1 ${first.stored}`);
    // The line stands clear of the result's buttons: in the border below the game, or over no button.
    const box = await page.eval("JSON.stringify(document.getElementById('standing').getBoundingClientRect())");
    const r = JSON.parse(box);
    assert.ok(r.bottom <= 844 && r.top >= 0 && r.width > 0, box);

    // 2. The sheet, from the line: readable, and closed by Escape, the back gesture and its button.
    await page.tap(r.x + r.width / 2, r.y + r.height / 2);
    await page.waitUntil("!document.getElementById('board-sheet').hidden && " +
                         "document.querySelector('#board-sheet .standing')", 15000, 'the sheet');
    const shown = await page.eval("document.querySelector('#board-sheet .card').innerText");
    assert.match(shown, /Leaderboard/);
    assert.match(shown, /You: #1 of 1 · top 100 %, best /);
    assert.equal(await page.eval("document.activeElement.className"), 'close');
    writeFileSync(join(outDir, 'board-sheet.png'), await page.screenshot());
    await page.key('Escape', 'Escape', 27);
    assert.equal(await page.eval("document.getElementById('board-sheet').hidden"), true);
    await page.eval("document.getElementById('standing').click()");
    await page.eval('history.back()');
    await page.waitUntil("document.getElementById('board-sheet').hidden", 5000, 'the back gesture closing it');
    await page.eval("document.getElementById('standing').click()");
    const close = JSON.parse(await page.eval("JSON.stringify(document.querySelector('#board-sheet .close').getBoundingClientRect())"));
    await page.tap(close.x + close.width / 2, close.y + close.height / 2);
    assert.equal(await page.eval("document.getElementById('board-sheet').hidden"), true);
    assert.equal(await page.eval("hoopstreakQuery('state')").then((s) => s.startsWith('state 25')), true,
                 'the sheet\'s taps reached the game');

    // 3. Offline: the next run waits in IndexedDB; back online it arrives, once.
    await page.conn.send('Network.enable');
    await page.conn.send('Network.emulateNetworkConditions',
                         {offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1});
    const second = await playOne(8);
    await page.waitUntil('hoopstreakBoard().backoff > 0', 30000, 'the board unreachable');
    const waiting = () => page.eval(`new Promise((resolve) => {
      const req = indexedDB.open('hoopstreak-board');
      req.onsuccess = () => {
        const keys = req.result.transaction('outbox').objectStore('outbox').getAllKeys();
        keys.onsuccess = () => { resolve(keys.result.length); req.result.close(); };
      };
    })`);
    assert.equal(await waiting(), 1);
    // The board goes down and comes back meanwhile: nothing of it is lost either.
    await stopBoard(boardProc);
    boardProc = await startBoard(db, port);
    await page.conn.send('Network.emulateNetworkConditions',
                         {offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1});
    for (let i = 0; i < 100 && await waiting() > 0; ++i) await sleep(100);
    assert.equal(await waiting(), 0, 'the waiting run was not sent');
    assert.equal(sql(db, `SELECT count(*) FROM runs WHERE install = '${install}'`), '2');
    assert.equal(sql(db, `SELECT max(count) FROM runs WHERE install = '${install}'`),
                 String(Math.max(first.stored, second.stored)));
    const errors = page.errors.filter((e) => !/favicon|ERR_INTERNET_DISCONNECTED|Failed to fetch/.test(e));
    assert.deepEqual(errors, []);
  } finally {
    await browser.close();
    await server.close();
    if (boardProc.exitCode === null) await stopBoard(boardProc);
    rmSync(work, {recursive: true, force: true});
  }
});
