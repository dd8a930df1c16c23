// The browser build in Debian's headless Chromium, over the DevTools protocol:
//  1. a ?drive page plays a scripted run; the native `--headless --drive` must print the same transcript
//     for the same lines and seed;
//  2. the playing page on a phone (390 x 844, pixel ratio 3): title, a run started and played with real
//     touch events, sound only after the first touch, result, goals; screenshots checked;
//  3. the same on a desktop window (1280 x 800) with the mouse and Space;
//  4. a second browser process on the same profile shows the first one's best streak.
// Usage: node --experimental-websocket tests/web/browser_test.mjs SITE-DIR NATIVE-PROGRAM ASSET-DIR OUT-DIR
import {spawnSync} from 'node:child_process';
import {cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {test} from 'node:test';
import assert from 'node:assert/strict';

import {aimAndShoot, framesUntil, inState, playFrames} from './aim.mjs';
import {Browser, designToCss as toCss, serve, sleep} from './cdp.mjs';
import {colourCount, decodePng, meanDifference, shareNear} from './png.mjs';

const [site, nativeProgram, assetDir, outDir] = process.argv.slice(2);
if (!site || !nativeProgram || !assetDir || !outDir) {
  console.error('usage: browser_test.mjs SITE-DIR NATIVE-PROGRAM ASSET-DIR OUT-DIR');
  process.exit(2);
}
if (typeof WebSocket === 'undefined') {
  console.error('browser_test: this node has no WebSocket; run it with node 20 --experimental-websocket');
  process.exit(2);
}
mkdirSync(outDir, {recursive: true});

const kDesign = {w: 640, h: 1136};
const kBestKey = 'DKTypeIntegerPlayerDataShotSuccessStreak';
const kState = {play: 23, finish: 24, result: 25};
// The game's own colours on the title: the navy sky and the orange of "HOOP".
const kNavy = [0x14, 0x20, 0x3a];
const kOrange = [0xfd, 0xa5, 0x4d];


const field = (text, name) => Number((text.match(new RegExp(` ${name}=(\\S+)`)) || [])[1]);
const stateOf = (text) => Number((text.match(/^state (\d+)/) || [])[1]);
const bestOf = (text) => Number((text.match(/=(-?\d+)/) || [NaN, NaN])[1]);

async function shoot(ask, tap, wantHit, wait) {
  // The marker (446) against the band (445) of the gauge (444): close for a hit, far for a miss.
  for (let i = 0; i < 2000; ++i) {
    const d = Math.abs(field(await ask('node 444/446'), 'y') - field(await ask('node 444/445'), 'y'));
    if (wantHit ? d < 40 : d > 250) {
      await tap();
      return true;
    }
    await wait();
  }
  return false;
}

// The scripted session both drivers run: title, a run of two hits and a miss, the result.
async function drivenSession(say) {
  await say('step 130');
  await say('scene');
  await say('screenshot /tmp/driven-title.png');
  const tapAt = async (x, y) => {
    await say(`touch begin ${x} ${y}`);
    await say(`touch end ${x} ${y}`);
  };
  await tapAt(320, 448);
  await say('step 240');
  await say('state');
  await say('tree');
  for (let shot = 0; shot < 2; ++shot) {
    assert.ok(await shoot(say, () => tapAt(320, 300), true, () => say('step')), 'no moment to hit');
    await say('step 90');
  }
  assert.ok(await shoot(say, () => tapAt(320, 300), false, () => say('step')), 'no moment to miss');
  for (let i = 0; i < 400 && stateOf(await say('state')) !== kState.result; ++i) await say('step 5');
  await say('step 120');
  await say('screenshot /tmp/driven-result.png');
  for (const q of ['scene', `save ${kBestKey}`, 'save DKTypeIntegerPlayerDataPlayNum', 'audio', 'host', 'log'])
    await say(q);
}

// Lines of a transcript that depend on the wall clock, not on the inputs.
const normalise = (text) => text.replace(/(key:PauseTime data:)\d+/g, '$1<time>');

const server = await serve(site);
const profiles = [];
const profile = () => {
  const p = mkdtempSync(join(tmpdir(), 'hoopstreak-chromium-'));
  profiles.push(p);
  return p;
};
process.on('exit', () => profiles.forEach((p) => rmSync(p, {recursive: true, force: true})));

async function openGame(browser, viewport, mobile, query = '') {
  const page = await browser.newPage(viewport.w, viewport.h, mobile ? 3 : 1, mobile);
  await page.goto(server.url + query);
  await page.waitUntil('window.hoopstreakReady === true', 60000, 'the game to start');
  return page;
}

async function waitForScene(page, name, timeoutMs = 20000) {
  await page.waitUntil(`(() => { const s = hoopstreakQuery('scene');
                                 return s.startsWith('scene ${name} ') && s.includes('transition=0'); })()`,
                       timeoutMs, name);
}

// What a page wrote to its console, kept beside the screenshots.
function keepConsole(page, name) {
  writeFileSync(join(outDir, name + '-console.txt'), page.console.map((c) => `${c.type}: ${c.text}`).join('\n') + '\n');
}

async function shot(page, name) {
  const png = await page.screenshot();
  writeFileSync(join(outDir, name + '.png'), png);
  const img = decodePng(png);
  assert.ok(colourCount(img) > 40, `${name}: the screenshot is blank`);
  return img;
}

// A strip along the edge where the letterbox's border must be: top for a tall viewport, left for a wide one.
function borderOf(viewport, img) {
  return viewport.w / viewport.h < kDesign.w / kDesign.h
             ? {x: 0, y: 0, w: img.width, h: Math.floor(img.height * 0.03)}
             : {x: 0, y: 0, w: Math.floor(img.width * 0.03), h: img.height};
}

const query = (page) => (line) => page.eval(`hoopstreakQuery(${JSON.stringify(line)})`);

// A run on the playing page: start, two hits, a miss, the result; `tap` and `shootKey` are the input.
async function playRealRun(page, viewport, prefix, startTap, shootTap) {
  const ask = query(page);
  await waitForScene(page, 'TitleScene');
  await playFrames((e) => page.eval(e));  // the title's entrance
  const title = await shot(page, prefix + '-title');
  assert.ok(shareNear(title, kNavy, 24) > 0.1, `${prefix}-title: not the title's navy`);
  assert.ok(shareNear(title, kOrange, 40) > 0.005, `${prefix}-title: not the title's orange`);
  // Letterbox: the design's aspect is kept, the rest of the viewport is black border.
  assert.ok(shareNear(title, [0, 0, 0], 2, borderOf(viewport, title)) > 0.99, `${prefix}-title: no letterbox border`);

  await startTap(toCss(viewport, 320, 448));
  const ev = (e) => page.eval(e);
  await framesUntil(ev, inState(kState.play), 'play');
  await sleep(300);
  await shot(page, prefix + '-play');
  const target = toCss(viewport, 320, 300);
  for (let hit = 0; hit < 2; ++hit) {
    assert.ok(await aimAndShoot(ev, () => shootTap(target), true), 'no moment to hit');
    await playFrames(ev);
  }
  assert.ok(await aimAndShoot(ev, () => shootTap(target), false), 'no moment to miss');
  await framesUntil(ev, inState(kState.result), 'result');
  await playFrames(ev, 150);  // the result panel's entrance
  await shot(page, prefix + '-result');
  const best = bestOf(await ask(`save ${kBestKey}`));
  await startTap(toCss(viewport, 490, 271));  // the result's goals button
  await waitForScene(page, 'GoalScene');
  await sleep(2000);
  await shot(page, prefix + '-goal');

  // Turned the other way round, the screen fits again, with the borders on the other sides.
  const turned = {w: viewport.h, h: viewport.w};
  await page.conn.send('Emulation.setDeviceMetricsOverride', {width: turned.w, height: turned.h,
                                                               deviceScaleFactor: viewport.scale,
                                                               mobile: viewport.mobile});
  await sleep(500);
  const goal = await shot(page, prefix + '-goal-turned');
  assert.ok(shareNear(goal, [0, 0, 0], 2, borderOf(turned, goal)) > 0.99, `${prefix}-goal-turned: no letterbox border`);
  assert.ok(shareNear(goal, [0, 0, 0], 2) < 0.8, `${prefix}-goal-turned: the game is not drawn`);
  return best;
}

test('the driver page prints what the native driver prints', async () => {
  const browser = await Browser.launch(profile());
  try {
    const page = await openGame(browser, {w: 390, h: 844}, true, '?drive&seed=7');
    const lines = [], answers = [];
    await drivenSession(async (line) => {
      const a = await page.eval(`hoopstreakDrive(${JSON.stringify(line)})`);
      lines.push(line);
      answers.push(a);
      assert.match(a, /(^|\n)(ok|error: .*)\n$/, `answer to "${line}"`);
      return a;
    });
    const data = mkdtempSync(join(tmpdir(), 'hoopstreak-native-'));
    profiles.push(data);
    const native = spawnSync(nativeProgram,
                             ['--headless', '--drive', '--seed', '7', '--data-dir', data, '--assets', assetDir],
                             {input: lines.join('\n') + '\n', encoding: 'utf8', timeout: 120000});
    assert.equal(native.status, 0, native.stderr);
    const web = normalise(answers.join('')).split('\n'), nat = normalise(native.stdout).split('\n');
    writeFileSync(join(outDir, 'driven-web.txt'), web.join('\n'));
    writeFileSync(join(outDir, 'driven-native.txt'), nat.join('\n'));
    const first = web.findIndex((l, i) => l !== nat[i]);
    if (first !== -1) assert.fail(`transcripts differ at line ${first + 1}: web "${web[first]}", native "${nat[first]}"`);
    assert.equal(web.length, nat.length);
    assert.ok(bestOf(answers[lines.indexOf(`save ${kBestKey}`)]) >= 2, 'the run scored its two hits');

    // The same frames drawn: the page's software renderer against the native one (JPEG decoders differ).
    for (const name of ['driven-title', 'driven-result']) {
      const bytes = await page.eval(`Array.from(FS.readFile('/tmp/${name}.png'))`);
      const webImg = decodePng(Buffer.from(bytes));
      const natImg = decodePng(readFileSync(`/tmp/${name}.png`));
      writeFileSync(join(outDir, name + '-web.png'), Buffer.from(bytes));
      assert.ok(meanDifference(webImg, natImg) < 2, `${name}: the page drew another picture`);
    }
    assert.deepEqual(page.errors, []);
  } finally {
    await browser.close();
  }
});

test('the page plays with touches, mouse and Space, and a second browser keeps the best streak', async () => {
  const dir = profile();
  let best;
  let browser = await Browser.launch(dir);
  try {
    const phone = {w: 390, h: 844, scale: 3, mobile: true};
    const page = await openGame(browser, phone, true);
    // Nothing may make sound before a gesture: the page's audio context (made early, so that opening the
    // sound costs no frame) waits, suspended.
    assert.notEqual(await page.eval('Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state'),
                    'running');
    const touch = (p) => page.tap(p.x, p.y);
    let soundChecked = false;
    best = await playRealRun(page, phone, 'phone', async (p) => {
      await touch(p);
      if (soundChecked) return;
      soundChecked = true;
      await page.waitUntil('Module.SDL2 && Module.SDL2.audioContext && ' +
                           "Module.SDL2.audioContext.state === 'running'", 10000, 'the audio context to run');
      const journal = await page.eval("hoopstreakQuery('audio')");
      assert.match(journal, /playMusic\("bgm_game\.ogg", loop=1\)/);
      assert.match(journal, /playEffect\("sound_button\.ogg", loop=0\)/);
    }, touch);
    assert.ok(best >= 2, `best streak after two hits: ${best}`);

    // The page hidden is the background (music paused, sound suspended); shown again, the foreground.
    const hide = (hidden) => page.eval(`Object.defineProperty(document, 'hidden', {configurable: true,
                                                                                 get: () => ${hidden}});
                                        document.dispatchEvent(new Event('visibilitychange'))`);
    await page.eval("hoopstreakQuery('audio')");
    await hide(true);
    assert.match(await page.eval("hoopstreakQuery('audio')"), /^pauseMusic\(\)$/m);
    await page.waitUntil("Module.SDL2.audioContext.state === 'suspended'", 5000, 'the sound suspended');
    await hide(false);
    assert.match(await page.eval("hoopstreakQuery('audio')"), /^resumeMusic\(\)$/m);
    await page.waitUntil("Module.SDL2.audioContext.state === 'running'", 5000, 'the sound back');
    await page.waitUntil('!hoopstreakStorage().syncing && hoopstreakStorage().synced > 0', 10000, 'saves');
    keepConsole(page, 'phone');
    assert.deepEqual(page.errors, []);
    await page.close();

    const desk = {w: 1280, h: 800, scale: 1, mobile: false};
    const desktop = await openGame(browser, desk, false);
    // F11 goes to the Fullscreen API from the key's own handler, and back.
    for (const want of [true, false]) {
      await desktop.key('F11', 'F11', 122);
      await desktop.waitUntil(`!!document.fullscreenElement === ${want}`, 5000, `fullscreen ${want}`);
    }
    // Clicks with no move before them: the page must still place them where they are.
    const click = (p) => desktop.click(p.x, p.y, false);
    const space = () => desktop.key(' ', 'Space', 32);
    best = Math.max(best, await playRealRun(desktop, desk, 'desktop', click, space));
    await desktop.waitUntil('!hoopstreakStorage().syncing', 10000, 'saves');
    keepConsole(desktop, 'desktop');
    assert.deepEqual(desktop.errors, []);
  } finally {
    await browser.close();
  }

  browser = await Browser.launch(dir);
  try {
    const page = await openGame(browser, {w: 390, h: 844}, true);
    await waitForScene(page, 'TitleScene');
    assert.equal(bestOf(await page.eval(`hoopstreakQuery('save ${kBestKey}')`)), best);
    await sleep(1500);
    await shot(page, 'second-browser-title');
    assert.deepEqual(page.errors, []);
  } finally {
    await browser.close();
  }
});

test('offline the installed page still starts; without WebGL, WebAssembly or storage it says so', async () => {
  const browser = await Browser.launch(profile());
  const own = await serve(site);  // closed halfway: then only the service worker's copy is there
  try {
    const phone = {w: 390, h: 844};
    let page = await browser.newPage(phone.w, phone.h, 3, true);
    await page.goto(own.url);
    await page.waitUntil('window.hoopstreakReady === true', 60000, 'the game to start');
    await page.waitUntil('!!navigator.serviceWorker.controller', 20000, 'the service worker to take over');
    await own.close();
    await page.reload();
    await page.waitUntil('window.hoopstreakReady === true', 60000, 'the game to start offline');
    await waitForScene(page, 'TitleScene');
    assert.deepEqual(page.errors, []);
    await page.close();

    // A browser that keeps nothing for the page (as some private windows): the game plays, and says once
    // that progress will not be kept.
    page = await browser.newPage(phone.w, phone.h, 3, true);
    await page.beforeScripts("Object.defineProperty(window, 'indexedDB', {get: () => undefined});");
    await page.goto(server.url);
    await page.waitUntil('window.hoopstreakReady === true', 60000, 'the game to start without storage');
    await waitForScene(page, 'TitleScene');
    assert.match(await page.eval("document.getElementById('message').textContent"), /progress will not be kept/);
    assert.equal((await page.eval('hoopstreakStorage()')).usable, false);
    assert.deepEqual(page.errors, []);
    await page.close();
  } finally {
    await browser.close();
  }

  // A browser without WebGL, or without WebAssembly: a plain message, not a blank canvas.
  for (const [flags, before, text, name] of [
           [['--disable-webgl', '--disable-3d-apis'], '', /needs WebGL/, 'no-webgl'],
           [[], 'delete window.WebAssembly;', /needs WebAssembly/, 'no-wasm']]) {
    const lacking = await Browser.launch(profile(), flags);
    try {
      const page = await lacking.newPage(390, 844, 3, true);
      if (before) await page.beforeScripts(before);
      await page.goto(server.url);
      await page.waitUntil("document.getElementById('message').classList.contains('shown')", 20000, 'a message');
      assert.match(await page.eval("document.getElementById('message').textContent"), text);
      assert.equal(await page.eval("getComputedStyle(document.getElementById('canvas')).display"), 'none');
      // Seen: the loading screen, drawn over the message until it was hidden, is gone.
      assert.equal(await page.eval("getComputedStyle(document.getElementById('loading')).display"), 'none');
      writeFileSync(join(outDir, name + '.png'), await page.screenshot());
      assert.deepEqual(page.errors, []);
    } finally {
      await lacking.close();
    }
  }
});

test('a commit reaches IndexedDB when the tab closes a moment later; a broken store is moved aside', async () => {
  const dir = profile();
  let browser = await Browser.launch(dir);
  try {
    const page = await openGame(browser, {w: 390, h: 844}, true, '?drive');
    assert.match(await page.eval("hoopstreakDrive('save-set DKTypeIntegerWebMarker int 41')"), /^ok\n$/);
    await sleep(100);  // the tab closes a moment later, without waiting for anything
    await page.close();
  } finally {
    await browser.close();
  }
  browser = await Browser.launch(dir);
  try {
    let page = await openGame(browser, {w: 390, h: 844}, true, '?drive');
    assert.equal(await page.eval("hoopstreakDrive('save DKTypeIntegerWebMarker')"), 'save DKTypeIntegerWebMarker=41\nok\n');
    // Garbage where the store was (and no write-ahead log that would still hold its pages), kept in
    // IndexedDB: the next start moves it aside and starts fresh.
    await page.eval(`new Promise((done) => {
      FS.writeFile('/save/settings.sqlite', 'not a database '.repeat(600));
      for (const f of FS.readdir('/save').filter((f) => /-(wal|shm)$/.test(f))) FS.unlink('/save/' + f);
      hoopstreakSaveNow().then(done);
    })`);
    await page.reload();
    await page.waitUntil('window.hoopstreakReady === true', 60000, 'the game to start again');
    assert.match(await page.eval("hoopstreakDrive('log')"), /is not a readable settings database .* moved it to/);
    assert.equal(await page.eval("hoopstreakDrive('save DKTypeIntegerWebMarker')"), 'save DKTypeIntegerWebMarker missing\nok\n');
    await page.eval("hoopstreakDrive('step 2')");  // commits the fresh store, which syncs the move
    await page.waitUntil('!hoopstreakStorage().syncing', 10000, 'saves');
    await page.reload();
    await page.waitUntil('window.hoopstreakReady === true', 60000, 'the game to start a third time');
    const files = await page.eval("FS.readdir('/save')");
    assert.ok(files.some((f) => f.startsWith('settings.sqlite.broken-')), `kept aside: ${files}`);
    assert.deepEqual(page.errors, []);
  } finally {
    await browser.close();
  }
});

test.after(() => server.close());

// --- a new build reaches a player who has the old one ------------------------------------------------

test('the service worker keeps only its screen\'s pictures, and a new build is offered and taken', async () => {
  // A host whose every file may sit an hour in the HTTP cache: what the worker caches must still be the
  // build it belongs to, not an older copy from there.
  const live = mkdtempSync(join(tmpdir(), 'hoopstreak-site-'));
  cpSync(site, live, {recursive: true});
  const own = await serve(live, 'max-age=3600');
  const browser = await Browser.launch(profile());
  try {
    const page = await browser.newPage(390, 844, 3, true);
    await page.goto(own.url);
    await page.waitUntil('!!navigator.serviceWorker.controller', 60000, 'the service worker to take over');
    const set = await page.eval('Module._hoopstreak_texture_set()');
    const cached = await page.eval(`caches.keys().then((k) => caches.open(k[0])).then((c) => c.keys())
                                      .then((r) => r.map((q) => new URL(q.url).pathname.slice(1)))`);
    const build = await page.eval('window.hoopstreakBuild');
    for (const [s, pkgs] of Object.entries(build.sets))
      for (const p of pkgs)
        assert.equal(cached.includes(p.url), Number(s) === set || build.sets[set].some((q) => q.url === p.url),
                     `${p.url} cached by a page of the ${set}x set`);
    assert.ok(cached.includes('index.html') && cached.includes(build.wasm), 'the page\'s own files are cached');

    // The next build: another worker version and a page that says which build it is.
    const sw = readFileSync(join(live, 'sw.js'), 'utf8').replace(/const VERSION = '([^']*)'/, "const VERSION = '$1-next'");
    writeFileSync(join(live, 'sw.js'), sw);
    const index = readFileSync(join(live, 'index.html'), 'utf8')
                    .replace('<head>', '<head>\n<meta name="hoopstreak-test-build" content="next">');
    writeFileSync(join(live, 'index.html'), index);
    for (const f of ['sw.js', 'index.html']) rmSync(join(live, f + '.br'), {force: true});

    // Started again, the old build runs and offers the new one; taking it reloads into the new build.
    await page.goto(own.url);
    await page.waitUntil("!document.getElementById('update').hidden", 30000, 'the offer of the new build');
    assert.equal(await page.eval("!!document.querySelector('meta[name=hoopstreak-test-build]')"), false);
    await page.eval("document.querySelector('#update button').click()");
    await page.waitUntil("!!document.querySelector('meta[name=hoopstreak-test-build]')", 30000, 'the new build');
    await page.waitUntil('window.hoopstreakReady === true', 60000, 'the new build to start');
    await waitForScene(page, 'TitleScene');
    const caches_ = await page.eval('caches.keys()');
    assert.equal(caches_.length, 1, `one build cached: ${caches_}`);
    assert.deepEqual(page.errors, []);
  } finally {
    await browser.close();
    await own.close();
    rmSync(live, {recursive: true, force: true});
  }
});

// --- a screen whose pictures are still on their way -------------------------------------------------

test('the page fetches only its screen\'s set, the title first; a run waits for its package, showing a bar', async () => {
  for (const [ratio, set] of [[1, 1], [3, 2]]) {
    // A fresh profile each: no service worker from the other ratio's visit answers for the network.
    const browser = await Browser.launch(profile());
    try {
      const page = await browser.newPage(390, 844, ratio, true);
      await page.conn.send('Network.enable');
      const fetched = [];
      page.conn.on((method, p) => method === 'Network.requestWillBeSent' && fetched.push(new URL(p.request.url).pathname));
      // The run's package held back until the test lets it go.
      await page.conn.send('Fetch.enable', {patterns: [{urlPattern: '*assets-play-*'}]});
      const held = [];
      page.conn.on((method, p) => method === 'Fetch.requestPaused' && held.push(p.requestId));
      await page.goto(server.url);
      await page.waitUntil('window.hoopstreakReady === true', 60000, 'the game to start');
      assert.equal(await page.eval('Module._hoopstreak_texture_set()'), set, `the set at ratio ${ratio}`);
      // The page's own guess, made before the game's code is in so the logo's package comes beside it, is
      // the engine's rule at every width and height across the sets' edges.
      const disagree = await page.eval(`(() => {
        const engine = (w, h) => { const s = Module._hoopstreak_asset_set(w, h);
                                   return hoopstreakBuild.sets[s] ? s : Number(Object.keys(hoopstreakBuild.sets)[0]); };
        const sizes = [];
        for (let w = 300; w <= 2200; ++w) sizes.push([w, 4000]);
        for (let h = 500; h <= 3800; ++h) sizes.push([3000, h]);
        return sizes.filter(([w, h]) => hoopstreakSetFor(w, h) !== engine(w, h));
      })()`);
      assert.deepEqual(disagree, [], 'sizes where the page and the engine pick different sets');
      await waitForScene(page, 'TitleScene');
      const build = await page.eval('window.hoopstreakBuild');
      const mine = new Set(build.sets[set].map((p) => p.url));
      const packs = fetched.filter((f) => f.endsWith('.pack')).map((f) => f.slice(1));
      assert.ok(packs.length > 0 && packs.every((f) => mine.has(f)), `ratio ${ratio} fetched ${packs}`);
      assert.deepEqual(packs.slice(0, 2).map((f) => f.split('-')[1]), ['logo', 'title'], 'the logo\'s and the title\'s come first');

      // START: the game scene waits before building, and the page says it is loading.
      const start = toCss({w: 390, h: 844}, 320, 448);
      await page.tap(start.x, start.y);
      await page.waitUntil("document.getElementById('loading').className === 'waiting'", 20000,
                           'the bar').catch(async (e) => {
        throw new Error(e.message + ': ' + await page.eval("hoopstreakQuery('scene') + hoopstreakQuery('state')"));
      });
      await sleep(500);
      assert.match(await page.eval("hoopstreakQuery('scene')"), /^scene GameScene /);
      assert.equal(stateOf(await page.eval("hoopstreakQuery('state')")), 20, 'the run waits to build');
      if (ratio === 3) writeFileSync(join(outDir, 'waiting-for-a-run.png'), await page.screenshot());
      const progress = await page.eval('hoopstreakAssets().progress');
      assert.ok(progress.got < progress.total, `the bar is not full while the package is held: ${JSON.stringify(progress)}`);
      assert.equal(await page.eval("document.getElementById('loading-bar').style.width"), '0%');
      for (const id of held) await page.conn.send('Fetch.continueRequest', {requestId: id});
      await page.waitUntil("hoopstreakQuery('state').startsWith('state 23')", 30000, 'the run');
      assert.equal(await page.eval("document.getElementById('loading').className"), '');
      // No picture was ever missing: the game logged none.
      const log = page.console.map((c) => c.text).join('\n');
      assert.doesNotMatch(log, /texture: (cannot|no \d+x)/);
      assert.deepEqual(page.errors, []);
      await page.close();
    } finally {
      await browser.close();
    }
  }
});
