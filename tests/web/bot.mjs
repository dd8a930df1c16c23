// A bot that plays whole runs on the real page, for tests that need runs played as a player plays them:
// `pageBot(seed, runs, maxHits)` is an expression to evaluate in the page; it starts the bot and returns at once.
// The bot keeps window.recordBot = {results: [{run, hits, stored, seconds, record (base64)}], error, done,
// runs}.
// The bot, inside the page: one look per browser frame, as a player's eye follows the screen. Taps are the
// page's own touch events on the canvas, at a point given in design units through the letterbox.
export const pageBot = (seed, wanted, maxHits = 60) => `(() => {
  let s = ${seed} >>> 0;
  const rand = () => {  // mulberry32: the bot's own choices, the same for the same seed
    s = (s + 0x6d2b79f5) >>> 0;
    let t = s;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  const below = (n) => Math.floor(rand() * n);
  const q = (line) => hoopstreakQuery(line);
  const state = () => Number((q('state').match(/^state (\\d+)/) || [])[1]);
  const field = (line, name) => Number((line.match(new RegExp(' ' + name + '=(\\\\S+)')) || [])[1]);
  const canvas = document.getElementById('canvas');
  const toCss = (x, y) => {
    const r = canvas.getBoundingClientRect();
    const k = Math.min(r.width / 640, r.height / 1136);
    return [r.left + (r.width - 640 * k) / 2 + x * k, r.top + (r.height - 1136 * k) / 2 + (1136 - y) * k];
  };
  let finger = 1;
  const touch = (type, id, x, y) => {
    const [cx, cy] = toCss(x, y);
    const t = new Touch({identifier: id, target: canvas, clientX: cx, clientY: cy, pageX: cx, pageY: cy,
                         screenX: cx, screenY: cy, radiusX: 4, radiusY: 4, force: 1});
    const now = type === 'touchstart' || type === 'touchmove' ? [t] : [];
    canvas.dispatchEvent(new TouchEvent(type, {bubbles: true, cancelable: true, composed: true, touches: now,
                                               targetTouches: now, changedTouches: [t]}));
  };
  const bot = window.recordBot = {results: [], error: '', done: false, runs: 0};
  const frames = (n) => new Promise((resolve) => {
    const next = () => (n-- <= 0 ? resolve() : requestAnimationFrame(next));
    requestAnimationFrame(next);
  });
  const after = (ms) => new Promise((r) => setTimeout(r, ms));
  // A finger down, held a few frames (sometimes sliding a little), and lifted.
  const tap = async (x, y, hold = 0) => {
    const id = finger++;
    touch('touchstart', id, x, y);
    for (let f = 0; f < hold; ++f) {
      await frames(1);
      if (rand() < 0.3) touch('touchmove', id, x + below(5) - 2, y + below(5) - 2);
    }
    touch(rand() < 0.03 ? 'touchcancel' : 'touchend', id, x, y);
  };
  const nodeAt = (path) => {
    const line = q('node ' + path);
    return line.startsWith('node ') ? [field(line, 'wx'), field(line, 'wy')] : null;
  };
  const tapNode = async (path) => {
    const at = nodeAt(path);
    if (at) await tap(at[0], at[1]);
    return !!at;
  };
  const until = async (wanted, maxFrames) => {
    for (let f = 0; f < maxFrames && state() !== wanted; ++f) await frames(1);
    return state() === wanted;
  };
  const hide = (hidden) => {
    Object.defineProperty(document, 'hidden', {configurable: true, get: () => hidden});
    Object.defineProperty(document, 'visibilityState', {configurable: true, get: () => hidden ? 'hidden' : 'visible'});
    document.dispatchEvent(new Event('visibilitychange'));
  };
  const kTitle = 12, kStart = 22, kPlay = 23, kResult = 25, kPause = 26;
  const startRun = async () => {
    for (let attempt = 0; attempt < 6; ++attempt) {
      const st = state();
      if (st === kStart || st === kPlay) return true;
      if (st === kResult) {
        await frames(90 + below(40));  // the panel has dropped in
        await tapNode('430/652');      // a review question may stand over the buttons
        await frames(20);
        await tapNode('430/610');      // retry
      } else if (st === kTitle) {
        await frames(30 + below(30));
        await tap(320, 448);
      } else {
        await frames(30);
      }
      if (await until(kStart, 300)) return true;
    }
    return false;
  };
  // One run of about \`hits\` shots made, then a miss; some pause, some go away and come back.
  const playRun = async (hits) => {
    let pauseAt = rand() < 0.2 ? below(hits + 1) : -1;
    const awayInCountdown = rand() < 0.2, awayInPlay = rand() < 0.1 ? below(hits + 1) : -1;
    let made = 0, lastBall = NaN, wentAway = false, awayPlayDone = false;
    for (let f = 0; f < 60 * 900; ++f) {
      const st = state();
      if (st === kResult) return true;
      if (st === kStart && awayInCountdown && !wentAway) {
        wentAway = true;
        await frames(below(60));
        hide(true);
        await after(200 + below(800));
        hide(false);
      }
      if (st === kPause) {  // a trip away during play pauses the run: back to it
        await frames(20 + below(60));
        await tapNode('420/422');
        await until(kPlay, 200);
        continue;
      }
      if (st === kPlay) {
        if (made === pauseAt) {
          pauseAt = -1;
          await tapNode('410');
          await until(kPause, 120);
          continue;
        }
        if (made === awayInPlay && !awayPlayDone) {
          awayPlayDone = true;
          hide(true);
          await after(100 + below(500));
          hide(false);
          continue;
        }
        const ballY = field(q('node 444/446'), 'y'), bandY = field(q('node 444/445'), 'y');
        const areaSy = field(q('node 444/445/-1'), 'sy');
        const moving = ballY !== lastBall;
        lastBall = ballY;
        if (moving && Number.isFinite(ballY + bandY + areaSy)) {
          const halfBand = areaSy * 375, halfBall = 62;
          const onBand = bandY + halfBand >= ballY - halfBall && bandY - halfBand <= ballY + halfBall;
          // Not at the first moment it could: a player's eye and thumb take their time.
          if (onBand === (made < hits) && rand() < 0.45) {
            await tap(320 + below(41) - 20, 300 + below(41) - 20, below(3));
            ++made;
            await frames(5 + below(40));
            continue;
          }
        }
      }
      await frames(1);
    }
    return false;
  };
  (async () => {
    try {
      const bridge = 'DKTypeIntegerBridgeShotSuccessStreak';
      for (let run = 0; run < ${wanted}; ++run) {
        // Mostly short runs, as players make them, and some long ones up to 60 shots.
        const hits = Math.min(${maxHits}, rand() < 0.25 ? below(61) : below(8));
        if (!await startRun()) throw new Error('run ' + run + ': no count-down');
        const serial = (hoopstreakRecord() || {serial: 0}).serial;
        const began = performance.now();
        if (!await playRun(hits)) throw new Error('run ' + run + ': no result');
        await frames(2);
        const rec = hoopstreakRecord();
        if (!rec || rec.serial !== serial + 1) throw new Error('run ' + run + ': no new record');
        const saved = q('save ' + bridge);
        const stored = saved.includes(' missing') ? 0 : Number(saved.match(/=(-?\\d+)/)[1]);
        let text = '';
        for (const b of rec.bytes) text += String.fromCharCode(b);
        bot.results.push({run, hits, stored, seconds: (performance.now() - began) / 1000, record: btoa(text)});
        bot.runs = run + 1;
      }
    } catch (e) {
      bot.error = String(e && e.stack || e);
    }
    bot.done = true;
  })();
  return true;
})()`;

