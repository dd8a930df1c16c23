// Serves the site as a host should: http-server with the .br and .gz copies under their Content-Encoding,
// a year's cache (immutable) on content-hashed names, and revalidation for the rest (index.html, sw.js,
// the manifest and icons), so a new build is seen on the next visit.
// With BOARD-URL, the requests under /board/ go to the leaderboard there, as the page expects by default.
// Usage: node scripts/web-serve.mjs SITE-DIR PORT [BOARD-URL]   (scripts/web.sh serve runs it)
import {createServer as createHttpServer, request} from 'node:http';
import {createRequire} from 'node:module';
import {dirname, join} from 'node:path';
import {fileURLToPath} from 'node:url';

const require = createRequire(join(dirname(fileURLToPath(import.meta.url)), '..', 'package.json'));
const {createServer} = require('http-server');

const [site, port, boardUrl] = process.argv.slice(2);
const kHashed = /\.[0-9a-f]{12}\.[a-z]+$/;
const server = createServer({
  root: site,
  brotli: true,
  gzip: true,
  cache: (path) => (kHashed.test(path) ? 'public, max-age=31536000, immutable' : 'no-cache'),
  showDir: false,
  autoIndex: false,
});
const kBoard = '/board/';
function toBoard(req, res) {
  const url = new URL(req.url.slice(kBoard.length), boardUrl);
  const out = request(url, {method: req.method, headers: {...req.headers, host: url.host}}, (answer) => {
    res.writeHead(answer.statusCode, answer.headers);
    answer.pipe(res);
  });
  out.on('error', (e) => {
    if (!res.headersSent) res.writeHead(502, {'Content-Type': 'application/json'});
    res.end(JSON.stringify({error: 'the leaderboard is not answering: ' + e.message}));
  });
  req.pipe(out);
}
const front = createHttpServer((req, res) => {
  if (boardUrl && req.url.startsWith(kBoard)) toBoard(req, res);
  else server.server.emit('request', req, res);
});
front.listen(Number(port), '127.0.0.1');
for (const sig of ['SIGINT', 'SIGTERM']) process.on(sig, () => front.close(() => process.exit(0)));
