// A static server for the built page on the loopback address, with the content types that
// the page's files need (WebAssembly must come as application/wasm). A file the build has
// compressed beside it (FILE.br, FILE.gz, as the school's server reads them too) is sent as
// it is, with its Content-Encoding, to a browser that accepts that encoding.
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, normalize, resolve } from 'node:path';

const kTypes = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8', '.wasm': 'application/wasm', '.data': 'application/octet-stream',
  '.png': 'image/png', '.webmanifest': 'application/manifest+json',
};
// The encodings kept beside a file, the better first.
const kEncodings = [['br', '.br'], ['gzip', '.gz']];

// The encodings an Accept-Encoding header takes: every coding named without q=0.
export function acceptedEncodings(header) {
  const taken = new Set();
  for (const part of String(header || '').split(',')) {
    const [name, ...parameters] = part.trim().toLowerCase().split(';').map(text => text.trim());
    const q = parameters.find(parameter => parameter.startsWith('q='));
    if (name && !(q && Number(q.slice(2)) === 0)) taken.add(name);
  }
  return taken;
}

async function regularFile(path) {
  try {
    const info = await stat(path);
    return info.isFile() ? info : null;
  } catch {
    return null;
  }
}

// Serves folder on 127.0.0.1:port (0: any free port); resolves to { server, url }.
export function serve(folder, port = 0) {
  const server = createServer(async (request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
    const file = join(folder, path.endsWith('/') ? path + 'index.html' : path);
    if (!file.startsWith(folder)) { response.writeHead(403).end(); return; }
    const accepted = acceptedEncodings(request.headers['accept-encoding']);
    let served = file, encoding = null, info = null;
    for (const [name, suffix] of kEncodings) {
      if (accepted.has(name) && (info = await regularFile(file + suffix))) {
        served = file + suffix;
        encoding = name;
        break;
      }
    }
    if (!encoding) info = await regularFile(file);
    try {
      if (!info) throw new Error('not found');
      // Asked again at every visit, answered 304 while the file stays the same.
      const tag = `"${info.size}-${Math.floor(info.mtimeMs)}${encoding ? '-' + encoding : ''}"`;
      const headers = { 'Content-Type': kTypes[extname(file)] || 'application/octet-stream',
                        'Cache-Control': 'no-cache', 'ETag': tag, 'Vary': 'Accept-Encoding' };
      if (encoding) headers['Content-Encoding'] = encoding;
      if (request.headers['if-none-match'] === tag) { response.writeHead(304, headers).end(); return; }
      const body = await readFile(served);
      response.writeHead(200, headers);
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
