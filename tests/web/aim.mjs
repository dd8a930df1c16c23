// Shots aimed without racing the page's frames, whatever the machine's speed: the page's frames are held
// and stepped one at a time until the marker stands where the shot wants it (close to the band for a hit,
// far from it for a miss); then the real input goes in, the next frame takes it, and the frames go on.
// `ev(expression)` evaluates in the page and resolves to the value; `tap()` sends the input.
const kMarker = 'node 444/446', kBand = 'node 444/445';  // the gauge's ball marker and green band

export const gap = `(() => { const y = (l) => Number(hoopstreakQuery(l).match(/ y=(\\S+)/)[1]);
                             return Math.abs(y('${kMarker}') - y('${kBand}')); })()`;

export async function aimAndShoot(ev, tap, wantHit) {
  await ev('hoopstreakHold(true)');
  try {
    for (let frame = 0; frame < 2000; ++frame) {
      const d = await ev(gap);
      if (wantHit ? d < 40 : d > 250) {
        await tap();
        if (!await ev('hoopstreakStep(1)')) throw new Error('the page would not step its frames');
        return true;
      }
      if (!await ev('hoopstreakStep(1)')) throw new Error('the page would not step its frames');
    }
    return false;
  } finally {
    await ev('hoopstreakHold(false)');
  }
}
