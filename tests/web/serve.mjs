// A static server for the built page on the loopback address, with the content types that
// the page's files need (WebAssembly must come as application/wasm).
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize, resolve } from 'node:path';

const kTypes = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8', '.wasm': 'application/wasm', '.data': 'application/octet-stream',
  '.png': 'image/png', '.webmanifest': 'application/manifest+json',
};

// Serves folder on 127.0.0.1:port (0: any free port); resolves to { server, url }.
export function serve(folder, port = 0) {
  const server = createServer(async (request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
    const file = join(folder, path.endsWith('/') ? path + 'index.html' : path);
    if (!file.startsWith(folder)) { response.writeHead(403).end(); return; }
    try {
      const body = await readFile(file);
      response.writeHead(200, { 'Content-Type': kTypes[extname(file)] || 'application/octet-stream',
                                'Cache-Control': 'no-cache' });
      response.end(body);
    } catch {
      response.writeHead(404).end('not found');
    }
  });
  return new Promise((resolve, reject) => {
    server.on('error', reject);
    server.listen(port, '127.0.0.1', () =>
      resolve({ server, url: `http://127.0.0.1:${server.address().port}/` }));
  });
}

// node serve.mjs FOLDER [PORT]: serves until stopped.
if (import.meta.url === `file://${process.argv[1]}`) {
  const folder = normalize(process.argv[2] || '.') + '/';
  const { server, url } = await serve(resolve(folder) + '/', Number(process.argv[3] || 8080));
  console.log(`Tastopisarz: ${url}`);
  // Ctrl+C or a kill ends the server as a finished job: open connections closed, exit code 0.
  for (const signal of ['SIGINT', 'SIGTERM']) {
    process.on(signal, () => {
      server.close(() => process.exit(0));
      server.closeAllConnections?.();
    });
  }
}
