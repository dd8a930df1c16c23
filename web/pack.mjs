// Assembles the site: the compiled game and the page's files under content-hashed names, the assets in
// packages per picture set and per stage of play (the title's, the rest of a run's, the zoom copies), the
// service worker stamped with this build, and a brotli and a gzip copy beside every file.
// Usage: node web/pack.mjs GAME-DIR WEB-DIR ASSET-DIR ICON-DIR SITE-DIR
import {createHash} from 'node:crypto';
import {mkdirSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync} from 'node:fs';
import {join} from 'node:path';
import {promisify} from 'node:util';
import {brotliCompress, constants, gzip} from 'node:zlib';

const [gameDir, webDir, assetDir, iconDir, site] = process.argv.slice(2);
if (!site) {
  console.error('usage: pack.mjs GAME-DIR WEB-DIR ASSET-DIR ICON-DIR SITE-DIR');
  process.exit(2);
}
const fail = (why) => {
  console.error('pack: ' + why);
  process.exit(1);
};
const hash = (bytes) => createHash('sha256').update(bytes).digest('hex').slice(0, 12);
const isImage = (f) => /\.(png|jpe?g)$/.test(f);

rmSync(site, {recursive: true, force: true});
mkdirSync(site, {recursive: true});
const written = [];
const put = (name, bytes) => {
  writeFileSync(join(site, name), bytes);
  written.push(name);
  return name;
};
const putHashed = (base, ext, bytes) => put(`${base}.${hash(bytes)}${ext}`, bytes);

// --- the assets: which copies exist ------------------------------------------------------------------

const top = readdirSync(assetDir, {withFileTypes: true});
const files = top.filter((e) => e.isFile() && !e.name.startsWith('.')).map((e) => e.name).sort();
const folders = top.filter((e) => e.isDirectory() && /^[0-9]+x$/.test(e.name))
                  .map((e) => ({name: e.name, density: parseInt(e.name, 10),
                                files: new Set(readdirSync(join(assetDir, e.name)))}))
                  .sort((a, b) => a.density - b.density);
const images = files.filter(isImage);
// A picture set has a copy of every image (the engine picks one of them for the whole screen); the other
// folders hold the zoom copies of the few images the game enlarges.
const setFolders = folders.filter((f) => images.every((i) => f.files.has(i)));
const zoomFolders = folders.filter((f) => !setFolders.includes(f));
const sets = [1, ...setFolders.map((f) => f.density)];
const maxSet = sets[sets.length - 1];

// stages.txt: [stage] lines, then 1x names; what no stage names goes in the play package.
const stages = {};
let stage = null;
for (const line of readFileSync(join(webDir, 'stages.txt'), 'utf8').split('\n').map((l) => l.replace(/#.*/, '').trim())) {
  if (!line) continue;
  const head = line.match(/^\[(\w+)\]$/);
  if (head) {
    stage = head[1];
    stages[stage] = [];
  } else if (!stage) {
    fail(`stages.txt: ${line} comes before any [stage]`);
  } else if (!files.includes(line)) {
    fail(`stages.txt names ${line}, which assetgen did not make`);
  } else {
    stages[stage].push(line);
  }
}
const staged = new Set(Object.values(stages).flat());

// The copy the engine loads at set s: the densest set folder at or below s that has it.
function copyAt(file, s) {
  if (!isImage(file)) return file;
  let path = file;
  for (const f of setFolders) if (f.density <= s && f.files.has(file)) path = `${f.name}/${file}`;
  return path;
}

// Zoom copies a screen of set s may ask for: a sprite that needs the densest copy on the densest set needs
// about s / maxSet of it here, so the copies up to the first one at or above that do.
function zoomAt(s) {
  const out = [];
  for (const file of images) {
    const have = zoomFolders.filter((f) => f.files.has(file));
    if (have.length === 0) continue;
    const need = have[have.length - 1].density * s / maxSet;
    const upTo = (have.find((f) => f.density >= need) || have[have.length - 1]).density;
    for (const f of have) if (f.density <= upTo) out.push(`${f.name}/${file}`);
  }
  return out;
}

function pack(group, s, paths) {
  const parts = paths.map((p) => readFileSync(join(assetDir, p)));
  const bytes = Buffer.concat(parts);
  const url = putHashed(`assets-${group}-${s}x`, '.pack', bytes);
  return {group, url, bytes: bytes.length, files: paths.map((p, i) => [p, parts[i].length])};
}

const packages = {};
for (const s of sets) {
  packages[s] = [
    ...Object.entries(stages).map(([name, list]) => pack(name, s, list.map((f) => copyAt(f, s)))),
    pack('play', s, files.filter((f) => !staged.has(f)).map((f) => copyAt(f, s))),
    pack('zoom', s, zoomAt(s)),
  ];
}

// --- the game and the page ---------------------------------------------------------------------------

const jsBody = readFileSync(join(gameDir, 'hoopstreak.js'));
const wasmBody = readFileSync(join(gameDir, 'hoopstreak.wasm'));
const js = putHashed('hoopstreak', '.js', jsBody);
const wasm = putHashed('hoopstreak', '.wasm', wasmBody);
const build = {js, jsBytes: jsBody.length, wasm, wasmBytes: wasmBody.length, dirs: folders.map((f) => f.name),
               sets: packages,
               // Where the page sends its runs (docs/BOARD.md): the build's setting, by default board/ beside
               // the page; "off" for none.
               board: process.env.HOOPSTREAK_WEB_BOARD || 'board/'};
const pageSource = readFileSync(join(webDir, 'page.js'), 'utf8');
const page = putHashed('page', '.js', `window.hoopstreakBuild = ${JSON.stringify(build)};\n${pageSource}`);
const index = readFileSync(join(webDir, 'index.html'), 'utf8');
if (!index.includes('src="page.js"')) fail('index.html does not load page.js');
// The game's script and .wasm asked for with the page itself, not a round trip later from page.js.
const preload = `<link rel="preload" href="${js}" as="script">\n` +
                `<link rel="preload" href="${wasm}" as="fetch" type="application/wasm" crossorigin>\n</head>`;
if (!index.includes('</head>')) fail('index.html has no </head>');
put('index.html', index.replace('src="page.js"', `src="${page}"`).replace('</head>', preload));
put('manifest.webmanifest', readFileSync(join(webDir, 'manifest.webmanifest')));
const icons = readdirSync(iconDir).filter((f) => f.endsWith('.png')).sort();
for (const f of icons) put(f, readFileSync(join(iconDir, f)));

// The service worker keeps the page's files and the packages of the set its page uses. Its version is
// every cached file's content, so a new build installs a new worker.
const core = ['./', 'index.html', page, js, wasm, 'manifest.webmanifest', ...icons];
const version = hash([...written.map((f) => f + '=' + hash(readFileSync(join(site, f))))].join(';'));
const bySet = Object.fromEntries(sets.map((s) => [s, packages[s].map((p) => p.url)]));
let sw = readFileSync(join(webDir, 'sw.js'), 'utf8');
for (const [key, value] of [['@HOOPSTREAK_SITE_VERSION@', version], ['@HOOPSTREAK_SITE_FILES@', JSON.stringify(core)],
                            ['@HOOPSTREAK_SITE_SETS@', JSON.stringify(bySet)]]) {
  if (!sw.includes(key)) fail('sw.js has no ' + key);
  sw = sw.replaceAll(key, value);
}
put('sw.js', sw);

// --- precompressed copies --------------------------------------------------------------------------

const br = promisify(brotliCompress), gz = promisify(gzip);
await Promise.all(written.map(async (f) => {
  const body = readFileSync(join(site, f));
  const [b, g] = await Promise.all([
    br(body, {params: {[constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_SIZE_HINT]: body.length}}),
    gz(body, {level: 9})]);
  writeFileSync(join(site, f + '.br'), b);
  writeFileSync(join(site, f + '.gz'), g);
}));
const total = written.reduce((n, f) => n + statSync(join(site, f)).size, 0);
console.log(`pack: ${written.length} files (${(total / 1e6).toFixed(2)} MB), sets ${sets.join(', ')}, ` +
            `zoom folders ${zoomFolders.map((f) => f.name).join(' ')}, version ${version}`);
