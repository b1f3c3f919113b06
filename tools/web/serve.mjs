#!/usr/bin/env node
// Serves the browser build (build-web/) over HTTP, compressed with gzip as a web server would
// send it, with the types the browser checks (application/wasm lets it compile while loading).
//   node tools/web/serve.mjs [--dir build-web] [--host 127.0.0.1] [--port 8080]
// --host 0.0.0.0 listens on every address, for a phone on the same network.
// Also used by the browser test (startServer).
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { gzipSync } from 'node:zlib';
import { networkInterfaces } from 'node:os';
import { fileURLToPath } from 'node:url';

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.png': 'image/png', '.webmanifest': 'application/manifest+json',
  '.json': 'application/json', '.css': 'text/css; charset=utf-8',
};

export function startServer({ dir, host = '127.0.0.1', port = 0 }) {
  const root = resolve(dir);
  const cache = new Map(); // path -> { mtime, body, gzip }
  const server = createServer(async (req, res) => {
    try {
      if (req.method !== 'GET' && req.method !== 'HEAD') { res.writeHead(405).end(); return; }
      let path = decodeURIComponent(new URL(req.url, 'http://x').pathname);
      if (path.endsWith('/')) path += 'index.html';
      // Only files inside the folder: no "..", no absolute paths out of it.
      const file = normalize(join(root, path));
      if (file !== root && !file.startsWith(root + sep)) { res.writeHead(403).end(); return; }
      const info = await stat(file).catch(() => null);
      if (!info || !info.isFile()) { res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n'); return; }
      let entry = cache.get(file);
      if (!entry || entry.mtime !== info.mtimeMs) {
        const body = await readFile(file);
        entry = { mtime: info.mtimeMs, body, gzip: gzipSync(body, { level: 9 }) };
        cache.set(file, entry);
      }
      const headers = { 'Content-Type': TYPES[extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-cache',
                        'Vary': 'Accept-Encoding' };
      const gzip = /\bgzip\b/.test(req.headers['accept-encoding'] || '');
      const body = gzip ? entry.gzip : entry.body;
      if (gzip) headers['Content-Encoding'] = 'gzip';
      headers['Content-Length'] = body.length;
      res.writeHead(200, headers);
      res.end(req.method === 'HEAD' ? undefined : body);
    } catch (err) {
      res.writeHead(500, { 'Content-Type': 'text/plain' }).end(String(err) + '\n');
    }
  });
  return new Promise((ok, fail) => {
    server.once('error', fail);
    server.listen(port, host, () => ok(server));
  });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const opts = { dir: 'build-web', host: '127.0.0.1', port: 8080 };
  const argv = process.argv.slice(2);
  for (let i = 0; i < argv.length; i += 2) {
    const key = argv[i].replace(/^--/, ''), value = argv[i + 1];
    if (!(key in opts) || value === undefined) {
      console.error(`serve: unknown option ${argv[i]}\nusage: serve.mjs [--dir DIR] [--host ADDRESS] [--port N]`);
      process.exit(2);
    }
    opts[key] = key === 'port' ? Number(value) : value;
  }
  const info = await stat(join(opts.dir, 'index.html')).catch(() => null);
  if (!info) { console.error(`serve: ${opts.dir}/index.html is missing: run make web first`); process.exit(1); }
  const server = await startServer(opts).catch((err) => { console.error(`serve: ${err.message}`); process.exit(1); });
  const port = server.address().port;
  console.log(`Springfist is served at http://localhost:${port}/ (Ctrl+C stops)`);
  if (opts.host === '0.0.0.0' || opts.host === '::') {
    for (const list of Object.values(networkInterfaces())) {
      for (const a of list) if (a.family === 'IPv4' && !a.internal) console.log(`  on this network: http://${a.address}:${port}/`);
    }
  } else {
    console.log('  (make run-web WEB_HOST=0.0.0.0 listens on every address, for a phone on the same network)');
  }
}
