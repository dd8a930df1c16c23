// The page's saves when the browser's storage turns against it, in Debian's headless Chromium: the site's
// data cleared under a running game, a full disk, the database held at an older version by
// another connection, and a turned phone whose other picture set must not pass for a new build.
// Usage: node --experimental-websocket tests/web/saves_test.mjs SITE-DIR OUT-DIR
import {execFileSync, spawnSync} from 'node:child_process';
import {mkdirSync, mkdtempSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {test} from 'node:test';
import assert from 'node:assert/strict';

import {Browser, serve, sleep} from './cdp.mjs';

const [site, outDir] = process.argv.slice(2);
if (!site || !outDir) {
  console.error('usage: saves_test.mjs SITE-DIR OUT-DIR');
  process.exit(2);
}
mkdirSync(outDir, {recursive: true});

const server = await serve(site);
const origin = new URL(server.url).origin;
const profiles = [];
const profile = () => {
  const p = mkdtempSync(join(tmpdir(), 'hoopstreak-saves-'));
  profiles.push(p);
  return p;
};
process.on('exit', () => profiles.forEach((p) => rmSync(p, {recursive: true, force: true})));
test.after(() => server.close());

const kProgress = ['DKTypeIntegerPlayerDataShotSuccessStreak', 'DKTypeIntegerPlayerDataPlayNum',
                   'DKTypeIntegerPlayerDataShotSuccessNum'];
const kMarker = 'DKTypeIntegerWebMarker';
const kNotKept = /not keeping data for this page/;

async function open(browser, query = '?drive', ready = true) {
  const page = await browser.newPage(390, 844, 3, true);
  await page.goto(server.url + query);
  if (ready) await page.waitUntil('window.hoopstreakReady === true', 60000, 'the game to start');
  return page;
}
const drive = (page, line) => page.eval(`hoopstreakDrive(${JSON.stringify(line)})`);
const note = (page) => page.eval(`(() => { const m = document.getElementById('message');
                                            return m.classList.contains('shown') ? m.textContent : ''; })()`);
// Best streak, runs and hits, as the game holds them.
const progress = async (page) => {
  const out = [];
  for (const key of kProgress) out.push(Number(((await drive(page, `save ${key}`)).match(/=(-?\d+)/) || [0, 0])[1]));
  return out;
};

// A run on the driver page: START, `hits` shots close to the band, one far from it, the result.
async function playRun(page, hits, between = async () => {}) {
  const tap = async (x, y) => {
    await drive(page, `touch begin ${x} ${y}`);
    await drive(page, `touch end ${x} ${y}`);
  };
  const y = async (node) => Number((await drive(page, `node ${node}`)).match(/ y=(\S+)/)[1]);
  const shoot = async (wantHit) => {
    for (let i = 0; i < 2000; ++i) {
      const d = Math.abs(await y('444/446') - await y('444/445'));
      if (wantHit ? d < 40 : d > 250) {
        await tap(320, 300);
        await drive(page, 'step 90');
        return;
      }
      await drive(page, 'step');
    }
    assert.fail('no moment to shoot');
  };
  await drive(page, 'step 130');
  await tap(320, 448);
  await drive(page, 'step 240');
  for (let i = 0; i < hits; ++i) {
    await shoot(true);
    await between(i);
  }
  await shoot(false);
  for (let i = 0; i < 400 && !(await drive(page, 'state')).startsWith('state 25\n'); ++i) await drive(page, 'step 5');
  assert.match(await drive(page, 'state'), /^state 25\n/, 'the run reached its result');
  await drive(page, 'step 200');  // back on the title
}

// What a later tab reads: the progress as a new page of the same profile loads it.
async function readInNewTab(browser) {
  const page = await open(browser);
  const read = await progress(page);
  await page.close();
  return read;
}

test('the site\'s data cleared during a run: everything is written again and a new tab reads it all', async () => {
  const browser = await Browser.launch(profile());
  try {
    const page = await open(browser, '?drive&seed=5');
    assert.equal(await drive(page, `save-set ${kMarker} int 1`), 'ok\n');
    await playRun(page, 3, async (shot) => {
      if (shot !== 1) return;
      await page.waitUntil('hoopstreakStorage().synced > 0 && !hoopstreakStorage().syncing', 60000, 'a first copy');
      const synced = (await page.eval('hoopstreakStorage()')).synced;
      await page.conn.send('Storage.clearDataForOrigin', {origin, storageTypes: 'indexeddb'});
      const cleared = Date.now();
      await page.waitUntil(`hoopstreakStorage().synced > ${synced} && !hoopstreakStorage().failing`, 60000,
                           'the saves written again');
      console.log(`saves: written again ${((Date.now() - cleared) / 1000).toFixed(1)} s after the clear`);
    });
    const held = await progress(page);
    assert.ok(held[1] >= 1 && held[2] >= 3, `the run is in memory: ${held}`);
    // A second run after the clear, so the copy is not only the one the clear set off.
    await playRun(page, 1);
    const after = await progress(page);
    await page.waitUntil('!hoopstreakStorage().syncing && !hoopstreakStorage().failing', 60000, 'the copies to land');
    assert.deepEqual(await readInNewTab(browser), after, 'a new tab reads what the game held');
    assert.deepEqual(page.errors, []);
  } finally {
    await browser.close();
  }
});

test('the saves are read while the .wasm is still on its way, and the game starts with them', async () => {
  const browser = await Browser.launch(profile());
  try {
    let page = await open(browser);
    assert.equal(await drive(page, `save-set ${kMarker} int 4`), 'ok\n');
    await page.waitUntil('hoopstreakStorage().synced > 0 && !hoopstreakStorage().syncing', 60000, 'the marker saved');
    await page.close();

    // The .wasm held back at the request until the saves have been read: a page that reads them only
    // once its code is in never gets there.
    page = await browser.newPage(390, 844, 3, true);
    const held = [];
    page.conn.on((method, p) => method === 'Fetch.requestPaused' && held.push(p.requestId));
    await page.conn.send('Fetch.enable', {patterns: [{urlPattern: '*.wasm', requestStage: 'Request'}]});
    await page.goto(server.url + '?drive');
    await page.waitUntil("performance.getEntriesByName('hoopstreak-saves-loaded').length > 0", 30000,
                         'the saves read with the .wasm held back');
    assert.equal(held.length, 1, 'the .wasm was asked for once');
    await page.conn.send('Fetch.continueRequest', {requestId: held[0]});
    await page.conn.send('Fetch.disable');
    await page.waitUntil('window.hoopstreakReady === true', 60000, 'the game to start');
    assert.equal(await drive(page, `save ${kMarker}`), `save ${kMarker}=4\nok\n`);
    assert.deepEqual(page.errors, []);
    await page.close();
  } finally {
    await browser.close();
  }
});

// A profile on a small tmpfs of its own, filled to its end: Chromium's IndexedDB then fails its writes as
// on a phone whose storage is full. (Storage.overrideQuotaForOrigin changes nothing this Chromium reports.)
test('a full disk: the note says so while it lasts, and everything lands once there is room',
     {skip: process.getuid?.() !== 0 && 'mounting a tmpfs needs root'}, async () => {
  const mnt = mkdtempSync(join(tmpdir(), 'hoopstreak-full-'));
  execFileSync('mount', ['-t', 'tmpfs', '-o', 'size=96m', 'tmpfs', mnt]);
  try {
    const browser = await Browser.launch(join(mnt, 'profile'));
    try {
      const page = await open(browser, '?drive&seed=9');
      await playRun(page, 1);
      await page.waitUntil('hoopstreakStorage().synced > 0 && !hoopstreakStorage().syncing', 60000, 'a first copy');
      const before = await progress(page);

      // dd stops at the end of the space; its "no space left" is the point.
      spawnSync('dd', ['if=/dev/zero', `of=${join(mnt, 'filler')}`, 'bs=1M'], {stdio: 'ignore'});
      await playRun(page, 2);
      const full = Date.now();
      await page.waitUntil(`${kNotKept}.test(document.getElementById('message').textContent) &&
                            document.getElementById('message').classList.contains('shown')`, 60000,
                           'the note that progress is not kept');
      await playRun(page, 1);
      const held = await progress(page);
      assert.notDeepEqual(held, before, 'the runs on the full disk changed nothing');
      // A copy may be on its way; none stays (the page gives one up after 10 s).
      await page.waitUntil('!hoopstreakStorage().syncing', 60000, 'a copy that stays in progress to end');
      assert.match(page.console.map((c) => c.text).join('\n'), /saves cannot reach IndexedDB \(.*NO_SPACE/);

      rmSync(join(mnt, 'filler'));
      await page.waitUntil(`!document.getElementById('message').classList.contains('shown') &&
                            !hoopstreakStorage().failing && !hoopstreakStorage().syncing`, 60000, 'the note to go');
      console.log(`saves: the note went ${((Date.now() - full) / 1000).toFixed(1)} s after the disk filled`);
      assert.deepEqual(await readInNewTab(browser), held, 'a new tab reads what the game held');
      assert.deepEqual(page.errors, []);
    } finally {
      await browser.close();
    }
  } finally {
    execFileSync('umount', [mnt]);
    rmSync(mnt, {recursive: true, force: true});
  }
});

// Another page of the site (not the game) that holds the saves' database open at an older version with
// the entries it had, as an older build's tab would, until told to let go.
async function holdAtOlderVersion(browser) {
  const holder = await browser.newPage(390, 844);
  await holder.goto(server.url + 'manifest.webmanifest');
  await holder.eval(`new Promise((done, fail) => {
    const read = indexedDB.open('/save');
    read.onerror = () => fail(read.error);
    read.onsuccess = () => {
      const db = read.result, entries = [];
      const tx = db.transaction('FILE_DATA');
      tx.objectStore('FILE_DATA').openCursor().onsuccess = (e) => {
        const c = e.target.result;
        if (c) { entries.push([c.primaryKey, c.value]); c.continue(); }
      };
      tx.oncomplete = () => {
        db.close();
        const del = indexedDB.deleteDatabase('/save');
        del.onsuccess = () => {
          const older = indexedDB.open('/save', 20);
          older.onupgradeneeded = () => older.result.createObjectStore('FILE_DATA')
                                           .createIndex('timestamp', 'timestamp', {unique: false});
          older.onsuccess = () => {
            const tx = older.result.transaction('FILE_DATA', 'readwrite');
            for (const [k, v] of entries) tx.objectStore('FILE_DATA').put(v, k);
            tx.oncomplete = () => { window.held = older.result; done(entries.length); };
          };
        };
      };
    };
  })`);
  return holder;
}
// What the holder's database holds: its version and every entry's path and time.
const heldContents = (holder) => holder.eval(`new Promise((done) => {
  const out = {version: held.version, entries: []};
  const tx = held.transaction('FILE_DATA');
  tx.objectStore('FILE_DATA').openCursor().onsuccess = (e) => {
    const c = e.target.result;
    if (c) { out.entries.push(c.primaryKey + '@' + c.value.timestamp.getTime() + ':' + (c.value.contents || []).length); c.continue(); }
  };
  tx.oncomplete = () => done(out);
})`);

test('the database held open at an older version: the page says so, goes on when it is let go, and else ' +
     'plays from memory without touching it', async () => {
  const browser = await Browser.launch(profile());
  try {
    let page = await open(browser);
    assert.equal(await drive(page, `save-set ${kMarker} int 7`), 'ok\n');
    await page.waitUntil('hoopstreakStorage().synced > 0 && !hoopstreakStorage().syncing', 60000, 'the marker saved');
    await page.close();

    // Let go after a while: the page waits, saying why, then loads the saves.
    let holder = await holdAtOlderVersion(browser);
    page = await open(browser, '?drive', false);
    await page.waitUntil(`/waiting for another tab of this game to close/.test(document.getElementById('message').textContent)
                          && document.getElementById('message').classList.contains('shown')`, 60000, 'the waiting note');
    assert.equal(await page.eval('window.hoopstreakReady === true'), false, 'started without its saves');
    writeFileSync(join(outDir, 'saves-blocked.png'), await page.screenshot());
    await holder.eval('held.close()');
    const letGo = Date.now();
    await page.waitUntil('window.hoopstreakReady === true', 30000, 'the game to start once let go');
    console.log(`saves: started ${((Date.now() - letGo) / 1000).toFixed(1)} s after the other connection closed`);
    assert.equal(await drive(page, `save ${kMarker}`), `save ${kMarker}=7\nok\n`);
    assert.equal(await note(page), '', 'the waiting note stayed');
    await page.close();
    await holder.close();

    // Never let go: the game starts from memory, says progress is not kept, and leaves the database be.
    holder = await holdAtOlderVersion(browser);
    const kept = await heldContents(holder);
    const asked = Date.now();
    page = await open(browser, '?drive', false);
    await page.waitUntil('window.hoopstreakReady === true', 60000, 'the game to start without its saves');
    console.log(`saves: started from memory ${((Date.now() - asked) / 1000).toFixed(1)} s after the page was opened`);
    assert.match(await note(page), kNotKept);
    assert.equal((await page.eval('hoopstreakStorage()')).usable, false);
    assert.equal(await drive(page, `save-set ${kMarker} int 9`), 'ok\n');
    await drive(page, 'step 10');
    await holder.eval('held.close()');
    await sleep(1500);  // an open still waiting would go through now
    await drive(page, `save-set ${kMarker} int 10`);
    await drive(page, 'step 10');
    await sleep(500);
    await holder.eval(`new Promise((done) => { const r = indexedDB.open('/save');
                                               r.onsuccess = () => { window.held = r.result; done(); }; })`);
    assert.deepEqual(await heldContents(holder), kept, 'the page wrote to the database it could not open');
    await holder.close();
    await page.close();
    page = await open(browser);
    assert.equal(await drive(page, `save ${kMarker}`), `save ${kMarker}=7\nok\n`);
    assert.deepEqual(page.errors, []);
  } finally {
    await browser.close();
  }
});

test('a turned phone that takes the other picture set offers no new version, and keeps that set offline', async () => {
  const browser = await Browser.launch(profile());
  try {
    const page = await open(browser, '');
    const allIn = `(() => { const a = hoopstreakAssets();
                            return hoopstreakBuild.sets[a.set].every((p) => a.written.includes(p.url)); })()`;
    const worker = `navigator.serviceWorker.getRegistration().then((r) => r && !r.waiting && !r.installing && r.active &&
                      navigator.serviceWorker.controller ? new URL(r.active.scriptURL).search : '')`;
    await page.waitUntil(`${allIn} && ${worker}`, 60000, 'the set\'s packages and the worker');
    const first = await page.eval('hoopstreakAssets().set');
    assert.equal(await page.eval(worker), `?set=${first}`);

    await page.conn.send('Emulation.setDeviceMetricsOverride', {width: 844, height: 390, deviceScaleFactor: 3, mobile: true});
    await page.waitUntil(`hoopstreakAssets().set !== ${first} && ${allIn}`, 60000, 'the other set\'s packages');
    const turned = await page.eval('hoopstreakAssets().set');
    await page.waitUntil(`!document.getElementById('update').hidden ||
                          ${worker}.then((s) => s === '?set=${turned}')`, 30000, 'the turned set\'s worker');
    assert.equal(await page.eval("document.getElementById('update').hidden"), true,
                 'a new version was offered for the same build');
    await sleep(1000);
    assert.equal(await page.eval("document.getElementById('update').hidden"), true,
                 'a new version was offered for the same build');
    const cached = await page.eval(`caches.keys().then((k) => caches.open(k[0])).then((c) => c.keys())
                                      .then((r) => r.map((q) => new URL(q.url).pathname.slice(1)))`);
    assert.equal((await page.eval('caches.keys()')).length, 1);
    const build = await page.eval('window.hoopstreakBuild');
    for (const p of build.sets[turned]) assert.ok(cached.includes(p.url), `${p.url} kept offline`);
    assert.deepEqual(page.errors, []);
  } finally {
    await browser.close();
  }
});
