// The playing page in Debian's Firefox ESR under a virtual display, over WebDriver BiDi: the title, a run
// started and played by touch events, the result, retry, the best streak kept when Firefox starts again
// on the same profile, the page's title, and no page errors.
// Usage: node --experimental-websocket tests/web/firefox_test.mjs SITE-DIR OUT-DIR
import {mkdirSync, mkdtempSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {test} from 'node:test';
import assert from 'node:assert/strict';

import {aimAndShoot, framesUntil, inState, playFrames} from './aim.mjs';
import {Firefox, sleep, virtualDisplay} from './bidi.mjs';
import {designToCss as toCss, serve} from './cdp.mjs';
import {decodePng, shareNear} from './png.mjs';

const [site, outDir] = process.argv.slice(2);
if (!site || !outDir) {
  console.error('usage: firefox_test.mjs SITE-DIR OUT-DIR');
  process.exit(2);
}
mkdirSync(outDir, {recursive: true});

const kBestKey = 'DKTypeIntegerPlayerDataShotSuccessStreak';
const kNavy = [0x14, 0x20, 0x3a], kOrange = [0xfd, 0xa5, 0x4d];
const phone = {w: 390, h: 844};
const bestOf = (text) => Number((text.match(/=(-?\d+)/) || [NaN, NaN])[1]);

async function start(ff, url) {
  await ff.viewport(phone.w, phone.h, 2);
  await ff.goto(url);
  await ff.waitUntil('window.hoopstreakReady === true', 60000, 'the game to start');
  await waitScene(ff, 'TitleScene');
}
const waitScene = (ff, name) =>
  ff.waitUntil(`(() => { const s = hoopstreakQuery('scene');
                         return s.startsWith('scene ${name} ') && s.includes('transition=0'); })()`, 30000, name);

async function shot(ff, name) {
  const png = await ff.screenshot();
  writeFileSync(join(outDir, name + '.png'), png);
  return decodePng(png);
}

test('Firefox: title, a run by touch, result, retry, the best kept across a restart', async () => {
  const server = await serve(site);
  const x = await virtualDisplay();
  const profile = mkdtempSync(join(tmpdir(), 'hoopstreak-firefox-'));
  let ff;
  try {
    ff = await Firefox.launch(profile, x.display);
    await start(ff, server.url);
    await playFrames((e) => ff.eval(e));  // the title's entrance
    const title = await shot(ff, 'firefox-title');
    assert.ok(shareNear(title, kNavy, 24) > 0.1, 'firefox-title: not the title\'s navy');
    assert.ok(shareNear(title, kOrange, 40) > 0.005, 'firefox-title: not the title\'s orange');
    assert.equal(await ff.eval('document.title'), 'Hoop Streak');

    await ff.eval("window.touchesSeen = 0; addEventListener('touchstart', () => ++touchesSeen, true)");
    const tap = (dx, dy) => {
      const p = toCss(phone, dx, dy);
      return ff.tap(p.x, p.y);
    };
    const ev = (e) => ff.eval(e);
    await tap(320, 448);
    await framesUntil(ev, inState(23), 'play');
    assert.ok(await ff.eval('touchesSeen') > 0, 'the start was not a touch event');
    for (let hit = 0; hit < 2; ++hit) {
      assert.ok(await aimAndShoot(ev, () => tap(320, 300), true), 'no moment to hit');
      await playFrames(ev);
    }
    assert.ok(await aimAndShoot(ev, () => tap(320, 300), false), 'no moment to miss');
    await framesUntil(ev, inState(25), 'the result');
    await playFrames(ev, 150);  // the result panel's entrance
    await shot(ff, 'firefox-result');
    const best = bestOf(await ff.eval(`hoopstreakQuery('save ${kBestKey}')`));
    assert.ok(best >= 2, `best streak after two hits: ${best}`);

    await tap(320, 448);  // retry
    await framesUntil(ev, inState(23), 'play again');
    await shot(ff, 'firefox-retry');
    await ff.waitUntil('!hoopstreakStorage().syncing && hoopstreakStorage().synced > 0', 10000, 'saves');
    assert.equal(await ff.eval('document.title'), 'Hoop Streak');
    writeFileSync(join(outDir, 'firefox-console.txt'), ff.console.join('\n') + '\n');
    assert.deepEqual(ff.errors, []);
    await ff.close();

    ff = await Firefox.launch(profile, x.display);
    await start(ff, server.url);
    assert.equal(bestOf(await ff.eval(`hoopstreakQuery('save ${kBestKey}')`)), best);
    assert.deepEqual(ff.errors, []);
  } finally {
    if (ff) await ff.close();
    x.close();
    await server.close();
    rmSync(profile, {recursive: true, force: true});
  }
});
