// The page's own behaviour around the game, in Debian's headless Chromium: its title and zoom, where its
// notes go, two tabs on one profile, and what it does with a line too long or a game that traps.
// Usage: node --experimental-websocket tests/web/page_test.mjs SITE-DIR ASSET-DIR OUT-DIR
import {mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {test} from 'node:test';
import assert from 'node:assert/strict';

import {aimAndShoot, framesUntil, inState, playFrames} from './aim.mjs';
import {Browser, designToCss as toCss, serve, sleep} from './cdp.mjs';
import {decodePng} from './png.mjs';

const [site, assetDir, outDir] = process.argv.slice(2);
if (!site || !assetDir || !outDir) {
  console.error('usage: page_test.mjs SITE-DIR ASSET-DIR OUT-DIR');
  process.exit(2);
}
mkdirSync(outDir, {recursive: true});

const server = await serve(site);
const profiles = [];
const profile = () => {
  const p = mkdtempSync(join(tmpdir(), 'hoopstreak-page-'));
  profiles.push(p);
  return p;
};
process.on('exit', () => profiles.forEach((p) => rmSync(p, {recursive: true, force: true})));
test.after(() => server.close());

const phone = {w: 390, h: 844};

async function open(browser, query = '', viewport = phone) {
  const page = await browser.newPage(viewport.w, viewport.h, 3, true);
  await page.goto(server.url + query);
  await page.waitUntil('window.hoopstreakReady === true', 60000, 'the game to start');
  return page;
}
const ask = (page, line) => page.eval(`hoopstreakQuery(${JSON.stringify(line)})`);
const waitScene = (page, name) =>
  page.waitUntil(`(() => { const s = hoopstreakQuery('scene');
                           return s.startsWith('scene ${name} ') && s.includes('transition=0'); })()`, 30000, name);
const throws = (page) => (page.eval("hoopstreakQuery('audio')")).then((a) => (a.match(/sound_throw/g) || []).length);

test('the page keeps its title, may be zoomed, and a zoomed page or a pinch keeps play right', async () => {
  const browser = await Browser.launch(profile());
  try {
    const page = await open(browser);
    await waitScene(page, 'TitleScene');
    assert.equal(await page.eval('document.title'), 'Hoop Streak');
    const viewport = await page.eval("document.querySelector('meta[name=viewport]').content");
    assert.doesNotMatch(viewport, /user-scalable\s*=\s*(no|0)|maximum-scale/, viewport);

    // Zoomed in by a quarter, a tap on START still lands on it. The protocol's touch points are in the
    // page's layout pixels, as a zoomed page's touch events are; they land on the row of the bottom
    // buttons if the game read them as screen pixels.
    await page.conn.send('Emulation.setPageScaleFactor', {pageScaleFactor: 1.25});
    await sleep(300);
    const zoom = await page.eval('({s: visualViewport.scale, x: visualViewport.pageLeft, y: visualViewport.pageTop})');
    assert.equal(zoom.s, 1.25, 'the page did not zoom');
    const start = toCss(phone, 320, 448);
    const onScreen = {x: (start.x - zoom.x) * zoom.s, y: (start.y - zoom.y) * zoom.s};
    assert.ok(onScreen.x < phone.w && onScreen.y < phone.h, 'START is not in the zoomed view');
    await playFrames((e) => page.eval(e));  // the title's entrance
    writeFileSync(join(outDir, 'zoomed-title.png'), await page.screenshot());
    await page.tap(start.x, start.y);
    await framesUntil((e) => page.eval(e), inState(23), 'play');
    await page.conn.send('Emulation.setPageScaleFactor', {pageScaleFactor: 1});

    // A pinch during play: the first finger is the shot, the second is no second shot.
    const at = toCss(phone, 320, 300);
    await throws(page);  // the journal from here on
    await page.eval('hoopstreakHold(true)');
    await page.conn.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [{x: at.x, y: at.y, id: 1}]});
    await page.conn.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [
      {x: at.x, y: at.y, id: 1}, {x: at.x + 60, y: at.y + 60, id: 2}]});
    await page.eval('hoopstreakStep(1)');
    for (let i = 1; i <= 5; ++i) {
      await page.conn.send('Input.dispatchTouchEvent', {type: 'touchMove', touchPoints: [
        {x: at.x - 5 * i, y: at.y - 5 * i, id: 1}, {x: at.x + 60 + 5 * i, y: at.y + 60 + 5 * i, id: 2}]});
      await page.eval('hoopstreakStep(1)');
    }
    await page.conn.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
    await page.eval('hoopstreakStep(30)');
    assert.equal(await throws(page), 1, 'a pinch threw other than one ball');
    await page.eval('hoopstreakHold(false)');
    assert.equal(await page.eval('document.title'), 'Hoop Streak');
    assert.deepEqual(page.errors, []);
  } finally {
    await browser.close();
  }
});

// The result's buttons (design centre, 1x image), where the first result's storage note shows.
const kResultButtons = [['button_result_retry', 320, 448], ['button_result_totitle', 150, 268],
                        ['button_title_goal', 490, 268]];

function buttonRects(viewport) {
  return kResultButtons.map(([name, x, y]) => {
    const img = decodePng(readFileSync(join(assetDir, name + '.png')));
    const a = toCss(viewport, x - img.width / 2, y + img.height / 2), b = toCss(viewport, x + img.width / 2, y - img.height / 2);
    return {name, left: a.x, top: a.y, right: b.x, bottom: b.y};
  });
}
const overlaps = (r, q) => r.left < q.right && q.left < r.right && r.top < q.bottom && q.top < r.bottom;

test('the storage note covers no button in any orientation', async () => {
  const browser = await Browser.launch(profile());
  try {
    const page = await open(browser);
    await waitScene(page, 'TitleScene');
    await playFrames((e) => page.eval(e));  // the title's entrance
    let p = toCss(phone, 320, 448);
    const ev = (e) => page.eval(e);
    await page.tap(p.x, p.y);
    await framesUntil(ev, inState(23), 'play');
    p = toCss(phone, 320, 300);
    assert.ok(await aimAndShoot(ev, () => page.tap(p.x, p.y), false), 'no moment to miss');
    await framesUntil(ev, inState(25), 'the result');
    await page.waitUntil("document.getElementById('message').classList.contains('shown')", 10000, 'the note');
    assert.match(await page.eval("document.getElementById('message').textContent"), /Progress is kept/);
    await playFrames(ev, 150);  // the result panel's entrance
    // Each shape of window in turn. The note goes after seven seconds, which a loaded machine may take
    // to get here: then it is shown again as it was, and placed as at any resize.
    for (const v of [{w: 390, h: 844}, {w: 844, h: 390}, {w: 360, h: 640}, {w: 768, h: 1024}, {w: 1024, h: 768},
                     {w: 320, h: 480}]) {
      await page.conn.send('Emulation.setDeviceMetricsOverride', {width: v.w, height: v.h, deviceScaleFactor: 1,
                                                                   mobile: true});
      // The page places its note at the resize event, which the next frame's rendering sends.
      await page.waitUntil(`document.documentElement.clientWidth === ${v.w}`, 5000, `${v.w}x${v.h}`);
      await page.eval('new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))');
      await page.eval(`(() => { const m = document.getElementById('message');
                                if (!m.classList.contains('shown')) {
                                  m.classList.add('shown');
                                  dispatchEvent(new Event('resize'));
                                } })()`);
      const note = await page.eval(`(() => { const r = document.getElementById('message').getBoundingClientRect();
                                            return {left: r.left, top: r.top, right: r.right, bottom: r.bottom}; })()`);
      writeFileSync(join(outDir, `note-${v.w}x${v.h}.png`), await page.screenshot());
      assert.ok(note.right > note.left && note.left >= 0 && note.right <= v.w && note.top >= 0 && note.bottom <= v.h,
                `${v.w}x${v.h}: the note is not wholly on screen: ${JSON.stringify(note)}`);
      for (const b of buttonRects(v)) {
        assert.ok(!overlaps(note, b), `${v.w}x${v.h}: the note ${JSON.stringify(note)} covers ${b.name} ${JSON.stringify(b)}`);
      }
    }
    assert.deepEqual(page.errors, []);
  } finally {
    await browser.close();
  }
});

test('two tabs: the first keeps the saves, the second offers to take over and then keeps them', async () => {
  const browser = await Browser.launch(profile());
  try {
    const drive = (page, line) => page.eval(`hoopstreakDrive(${JSON.stringify(line)})`);
    const storage = (page) => page.eval('hoopstreakStorage()');
    const marker = 'DKTypeIntegerWebMarker';
    const first = await open(browser, '?drive');
    assert.equal((await storage(first)).owner, true);
    assert.equal(await drive(first, `save-set ${marker} int 1`), 'ok\n');
    await first.waitUntil('!hoopstreakStorage().syncing && hoopstreakStorage().synced > 0', 10000, 'the first saves');

    const second = await open(browser, '?drive');
    assert.equal((await storage(second)).owner, false);
    assert.equal(await second.eval("document.getElementById('elsewhere').hidden"), false);
    assert.match(await second.eval("document.getElementById('elsewhere').textContent"), /open in another tab/);
    assert.equal(await drive(second, `save-set ${marker} int 2`), 'ok\n');
    await sleep(300);
    assert.equal((await storage(second)).synced, 0, 'the tab without the lock wrote to IndexedDB');

    // A real click on the offer: the first tab stops writing and says so; the second starts again with
    // what the first kept, and keeps what it writes.
    const button = await second.eval(`(() => { const r = document.getElementById('take-over').getBoundingClientRect();
                                              return {x: r.left + r.width / 2, y: r.top + r.height / 2}; })()`);
    const loaded = second.conn.waitFor('Page.loadEventFired', 30000);
    await second.tap(button.x, button.y);
    await loaded;
    await second.waitUntil('window.hoopstreakReady === true', 60000, 'the second tab to start again');
    assert.equal((await storage(second)).owner, true);
    assert.equal(await second.eval("document.getElementById('elsewhere').hidden"), true);
    assert.equal(await drive(second, `save ${marker}`), `save ${marker}=1\nok\n`);
    await first.waitUntil('!hoopstreakStorage().owner', 10000, 'the first tab to let go');
    assert.match(await first.eval("document.getElementById('message').textContent"), /now playing in another tab/);

    assert.equal(await drive(second, `save-set ${marker} int 3`), 'ok\n');
    await second.waitUntil('!hoopstreakStorage().syncing && hoopstreakStorage().synced > 0', 10000, 'the second saves');
    const syncedBefore = (await storage(first)).synced;
    assert.equal(await drive(first, `save-set ${marker} int 4`), 'ok\n');
    await sleep(300);
    assert.equal((await storage(first)).synced, syncedBefore, 'the tab that let go still wrote');
    await first.close();
    await second.close();

    const third = await open(browser, '?drive');
    assert.equal(await drive(third, `save ${marker}`), `save ${marker}=3\nok\n`);
    assert.deepEqual([...first.errors, ...second.errors, ...third.errors], []);
  } finally {
    await browser.close();
  }
});

test('a line too long is refused; a trap stops the page with its message', async () => {
  const browser = await Browser.launch(profile());
  try {
    const page = await open(browser, '?drive');
    for (const name of ['hoopstreakDrive', 'hoopstreakQuery']) {
      assert.match(await page.eval(`${name}('state ' + 'x'.repeat(300000))`),
                   /^error: the line has 300006 characters; at most \d+ are read\n$/, name);
    }
    assert.equal(await page.eval("hoopstreakDrive('step 2')"), 'ok\n');
    assert.match(await page.eval("hoopstreakDrive('state')"), /^state \d+\nok\n$/);
    assert.deepEqual(page.errors, []);
    await page.close();

    // The playing page: a trap thrown out of the game (a pointer far outside its memory) and nobody to
    // catch it. The page says it stopped, hides the canvas and stops the frames that would throw again.
    const playing = await open(browser);
    await waitScene(playing, 'TitleScene');
    await playing.eval("setTimeout(() => Module.ccall('hoopstreak_query', 'string', ['number'], [0x7ffffff0]))");
    await playing.waitUntil("document.getElementById('message').classList.contains('fatal')", 10000, 'the failure message');
    assert.match(await playing.eval("document.getElementById('message').textContent"),
                 /^Hoop Streak stopped: .*memory access out of bounds.*your progress is kept/);
    assert.equal(await playing.eval("getComputedStyle(document.getElementById('canvas')).display"), 'none');
    assert.match(await playing.eval("hoopstreakQuery('state')"), /^error: the game has stopped/);
    const errors = playing.errors.length;
    await sleep(500);
    assert.equal(playing.errors.length, errors, 'the frames kept throwing');
    assert.equal(errors, 1, playing.errors.join('\n'));
    writeFileSync(join(outDir, 'trapped.png'), await playing.screenshot());
  } finally {
    await browser.close();
  }
});
