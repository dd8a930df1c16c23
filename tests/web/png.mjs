// Reads the PNG files Chromium and the game write (8-bit RGB or RGBA, or a palette of 1 to 8 bits with its
// transparency; not interlaced) into RGBA pixels.
import {inflateSync} from 'node:zlib';

export function decodePng(buf) {
  if (buf.readUInt32BE(0) !== 0x89504e47) throw new Error('not a PNG');
  let pos = 8, width = 0, height = 0, channels = 0, depth = 8, palette = null, alphas = null;
  const idat = [];
  while (pos < buf.length) {
    const len = buf.readUInt32BE(pos);
    const type = buf.toString('latin1', pos + 4, pos + 8);
    const data = buf.subarray(pos + 8, pos + 8 + len);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      const colour = data[9], interlace = data[12];
      depth = data[8];
      channels = {2: 3, 3: 1, 6: 4}[colour];
      const depthOk = colour === 3 ? [1, 2, 4, 8].includes(depth) : depth === 8;
      if (!depthOk || !channels || interlace) throw new Error(`unsupported PNG (${depth}/${colour}/${interlace})`);
      if (colour === 3) palette = Buffer.alloc(0);
    } else if (type === 'PLTE') {
      palette = Buffer.from(data);
    } else if (type === 'tRNS') {
      alphas = Buffer.from(data);
    } else if (type === 'IDAT') {
      idat.push(data);
    } else if (type === 'IEND') {
      break;
    }
    pos += 12 + len;
  }
  const raw = inflateSync(Buffer.concat(idat));
  const stride = Math.ceil((width * channels * depth) / 8);
  // The filters work on whole bytes: a pixel's, or one byte for palettes under 8 bits.
  const bpp = Math.max(1, (channels * depth) >> 3);
  const out = Buffer.alloc(width * height * 4);
  let prev = Buffer.alloc(stride), line = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const src = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; ++i) {
      const a = i >= bpp ? line[i - bpp] : 0, b = prev[i], c = i >= bpp ? prev[i - bpp] : 0;
      let p;
      switch (filter) {
        case 0: p = 0; break;
        case 1: p = a; break;
        case 2: p = b; break;
        case 3: p = (a + b) >> 1; break;
        case 4: {
          const pa = Math.abs(b - c), pb = Math.abs(a - c), pc = Math.abs(a + b - 2 * c);
          p = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
          break;
        }
        default: throw new Error('bad PNG filter ' + filter);
      }
      line[i] = (src[i] + p) & 0xff;
    }
    for (let x = 0; x < width; ++x) {
      const o = (y * width + x) * 4, s = x * channels;
      if (palette) {
        const bit = x * depth;
        const index = (line[bit >> 3] >> (8 - depth - (bit & 7))) & ((1 << depth) - 1);
        out[o] = palette[index * 3];
        out[o + 1] = palette[index * 3 + 1];
        out[o + 2] = palette[index * 3 + 2];
        out[o + 3] = alphas && index < alphas.length ? alphas[index] : 255;
        continue;
      }
      out[o] = line[s];
      out[o + 1] = line[s + 1];
      out[o + 2] = line[s + 2];
      out[o + 3] = channels === 4 ? line[s + 3] : 255;
    }
    [prev, line] = [line, prev];
  }
  return {width, height, pixels: out};
}

// The share of pixels in a region within `tolerance` of a colour (each channel).
export function shareNear(img, [r, g, b], tolerance, region = {x: 0, y: 0, w: img.width, h: img.height}) {
  let hits = 0, total = 0;
  for (let y = region.y; y < region.y + region.h; y += 2) {
    for (let x = region.x; x < region.x + region.w; x += 2) {
      const o = (y * img.width + x) * 4;
      ++total;
      if (Math.abs(img.pixels[o] - r) <= tolerance && Math.abs(img.pixels[o + 1] - g) <= tolerance &&
          Math.abs(img.pixels[o + 2] - b) <= tolerance)
        ++hits;
    }
  }
  return total ? hits / total : 0;
}

// How many distinct colours (to 4 bits a channel) a picture has: 1 for a blank one.
export function colourCount(img) {
  const seen = new Set();
  for (let o = 0; o < img.pixels.length; o += 4 * 7)
    seen.add(((img.pixels[o] >> 4) << 8) | ((img.pixels[o + 1] >> 4) << 4) | (img.pixels[o + 2] >> 4));
  return seen.size;
}

// The mean absolute difference of two same-sized pictures, per channel (0..255).
export function meanDifference(a, b) {
  if (a.width !== b.width || a.height !== b.height) return Infinity;
  let sum = 0;
  for (let i = 0; i < a.pixels.length; ++i) sum += Math.abs(a.pixels[i] - b.pixels[i]);
  return sum / a.pixels.length;
}
