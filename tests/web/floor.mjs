// The floor the page's figures are read against: a canvas of the game's size that only clears WebGL every
// browser frame, served the same way as the site. Whatever this page costs or how late its frames come is
// the machine's (its software GL, the compositor), not the game's.
import {mkdtempSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';

import {serve} from './cdp.mjs';

// ?w=&h= give the canvas's pixels (the game's canvas has the viewport's CSS size times the pixel ratio);
// without them it takes the same from the viewport. window.floorGl names the GL that draws it.
const kFloorPage = `<!doctype html>
<html><head><meta charset="utf-8"><meta name="viewport" content="width=device-width, initial-scale=1">
<style>html, body { margin: 0; height: 100%; overflow: hidden; background: #000; }
#canvas { position: fixed; left: 0; top: 0; width: 100vw; height: 100vh; display: block; }</style></head>
<body><canvas id="canvas"></canvas><script>
const q = new URLSearchParams(location.search);
const canvas = document.getElementById('canvas');
canvas.width = Number(q.get('w')) || Math.round(innerWidth * devicePixelRatio);
canvas.height = Number(q.get('h')) || Math.round(innerHeight * devicePixelRatio);
const gl = canvas.getContext('webgl2') || canvas.getContext('webgl');
const info = gl.getExtension('WEBGL_debug_renderer_info');
window.floorGl = info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : gl.getParameter(gl.RENDERER);
let n = 0;
(function clear() {
  // A colour that changes, so every frame is a new picture for the compositor, as the game's frames are.
  gl.clearColor(0.08, 0.12, 0.23 + (++n % 2) * 0.01, 1);
  gl.clear(gl.COLOR_BUFFER_BIT);
  requestAnimationFrame(clear);
})();
window.floorReady = true;
</script></body></html>
`;

// Resolves to {url, close}, as serve() does.
export async function serveFloor() {
  const dir = mkdtempSync(join(tmpdir(), 'hoopstreak-floor-'));
  writeFileSync(join(dir, 'index.html'), kFloorPage);
  const server = await serve(dir);
  return {
    url: server.url,
    close: async () => {
      await server.close();
      rmSync(dir, {recursive: true, force: true});
    },
  };
}

// The GL the page's WebGL draws with, as WEBGL_debug_renderer_info names it.
export const glRendererExpression = `(() => {
  const gl = document.createElement('canvas').getContext('webgl');
  if (!gl) return 'no WebGL';
  const info = gl.getExtension('WEBGL_debug_renderer_info');
  return info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : gl.getParameter(gl.RENDERER);
})()`;

// --name value options after the positional ones: {positional: [...], name: value, ...}.
export function parseArgs(argv, defaults) {
  const out = {...defaults, positional: []};
  for (let i = 0; i < argv.length; ++i) {
    const a = argv[i];
    if (!a.startsWith('--')) {
      out.positional.push(a);
      continue;
    }
    const name = a.slice(2);
    if (!(name in defaults) || i + 1 >= argv.length) {
      console.error(`unknown option or no value: ${a}`);
      process.exit(2);
    }
    out[name] = argv[++i];
  }
  return out;
}

export const median = (values) => {
  const v = values.filter((x) => Number.isFinite(x)).sort((a, b) => a - b);
  if (!v.length) return NaN;
  const m = Math.floor(v.length / 2);
  return v.length % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
};
