// Serves the site as a host should: http-server with the .br and .gz copies under their Content-Encoding,
// a year's cache (immutable) on content-hashed names, and revalidation for the rest (index.html, sw.js,
// the manifest and icons), so a new build is seen on the next visit.
// Usage: node scripts/web-serve.mjs SITE-DIR PORT   (scripts/web.sh serve runs it)
import {createRequire} from 'node:module';
import {dirname, join} from 'node:path';
import {fileURLToPath} from 'node:url';

const require = createRequire(join(dirname(fileURLToPath(import.meta.url)), '..', 'package.json'));
const {createServer} = require('http-server');

const [site, port] = process.argv.slice(2);
const kHashed = /\.[0-9a-f]{12}\.[a-z]+$/;
const server = createServer({
  root: site,
  brotli: true,
  gzip: true,
  cache: (path) => (kHashed.test(path) ? 'public, max-age=31536000, immutable' : 'no-cache'),
  showDir: false,
  autoIndex: false,
});
server.listen(Number(port), '127.0.0.1');
for (const sig of ['SIGINT', 'SIGTERM']) process.on(sig, () => server.close(() => process.exit(0)));
