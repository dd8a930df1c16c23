// Shots aimed without racing the page's frames, whatever the machine's speed: the page's frames are held
// and stepped one at a time, inside the page, until the marker stands where the shot wants it (close to
// the band for a hit, far from it for a miss); then the real input goes in and the next frame takes it,
// which the throw's sound confirms. Between shots, and for a screen's entrance, the game's time runs by
// frames too (playFrames): a tap while the last ball still flies would decide that ball instead.
// `ev(expression)` evaluates in the page and resolves to the value; `tap()` sends the input.
// tests/web/webkit_test.py does the same in Python.

// Steps the held page until the marker (node 444/446) is within 40 units of the band (444/445) for a hit,
// or more than 250 from it for a miss; false if that never came in 2,000 frames.
export const stepToShot = (wantHit) => `(() => {
  const y = (l) => Number(hoopstreakQuery(l).match(/ y=(\\S+)/)[1]);
  for (let frame = 0; frame < 2000; ++frame) {
    const d = Math.abs(y('node 444/446') - y('node 444/445'));
    if (${wantHit ? 'd < 40' : 'd > 250'}) return true;
    if (!hoopstreakStep(1)) return false;
  }
  return false;
})()`;

// The frames a shot's ball takes to land and the gauge to come back, as the driven session waits.
export const kShotFrames = 90;

async function step(ev, frames) {
  if (!await ev(`hoopstreakStep(${frames})`)) throw new Error('the page would not step its frames');
}

export async function aimAndShoot(ev, tap, wantHit) {
  await ev('hoopstreakHold(true)');
  try {
    await ev("hoopstreakQuery('audio')");  // the journal from here on
    if (!await ev(stepToShot(wantHit))) return false;
    await tap();
    await step(ev, 1);
    const journal = await ev("hoopstreakQuery('audio')");
    if (!journal.includes('"sound_throw.ogg"')) throw new Error('the game took no shot from the tap: ' + journal);
    return true;
  } finally {
    await ev('hoopstreakHold(false)');
  }
}

// The game's own time, by frames: a ball lands, a screen comes in, whatever the machine's speed.
export async function playFrames(ev, frames = kShotFrames) {
  await ev('hoopstreakHold(true)');
  try {
    await step(ev, frames);
  } finally {
    await ev('hoopstreakHold(false)');
  }
}

// Steps the held page until `condition` (an expression) holds, as the driven session steps to the result.
export async function framesUntil(ev, condition, what, maxFrames = 3000) {
  await ev('hoopstreakHold(true)');
  try {
    const reached = await ev(`(() => {
      for (let frame = 0; frame < ${maxFrames}; ++frame) {
        if (${condition}) return true;
        if (!hoopstreakStep(1)) return false;
      }
      return ${condition};
    })()`);
    if (!reached) throw new Error(`${what}: not reached in ${maxFrames} frames`);
  } finally {
    await ev('hoopstreakHold(false)');
  }
}

// The game in a state (its number) with its scene settled, for framesUntil.
export const inState = (state) => `hoopstreakQuery('state').startsWith('state ${state}\\n') &&
                                    hoopstreakQuery('scene').includes('transition=0')`;
