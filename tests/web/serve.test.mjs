// The page's server (scripts/web.sh runs it): it serves the page, a file's compressed copy
// where the browser takes it, and ends as a finished job on Ctrl+C or a kill.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { once } from 'node:events';
import { readdirSync, readFileSync } from 'node:fs';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { request } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { brotliDecompressSync, gunzipSync } from 'node:zlib';
import { kBuildFolder } from './tasto_page.mjs';
import { serve } from './serve.mjs';

const kServer = fileURLToPath(new URL('./serve.mjs', import.meta.url));
const kPrecompress = fileURLToPath(new URL('../../tools/precompress.mjs', import.meta.url));

for (const signal of ['SIGTERM', 'SIGINT']) {
  test(`the server answers, and ${signal} ends it with exit code 0`, async () => {
    const server = spawn(process.execPath, [kServer, kBuildFolder, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
    const [line] = await once(server.stdout, 'data');
    const url = String(line).match(/http:\/\/\S+/)[0];
    const response = await fetch(url);
    assert.equal(response.status, 200);
    assert.match(await response.text(), /<canvas id="screen"/);
    // A visitor still connected does not hold the server up.
    const held = await fetch(url + 'tastopisarz.js');
    server.kill(signal);
    const [code, killedBy] = await once(server, 'exit');
    assert.deepEqual([code, killedBy], [0, null]);
    await held.text().catch(() => {});
  });
}

// One GET with the given Accept-Encoding: status, headers and the body's bytes as sent.
function get(url, acceptEncoding) {
  return new Promise((resolve, reject) => {
    request(url, { headers: acceptEncoding === undefined ? {} : { 'Accept-Encoding': acceptEncoding } }, response => {
      const chunks = [];
      response.on('data', chunk => chunks.push(chunk));
      response.on('end', () => resolve({ status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks) }));
    }).on('error', reject).end();
  });
}

test('a file compressed beside it goes as it is to a browser that takes that encoding, the file itself to any other', async () => {
  const folder = await mkdtemp(join(tmpdir(), 'tasto-serve-'));
  const text = 'Zażółć gęślą jaźń. '.repeat(200);
  await writeFile(join(folder, 'page.js'), text);
  await writeFile(join(folder, 'plain.css'), 'body {}');
  execFileSync(process.execPath, [kPrecompress, join(folder, 'page.js')]);
  const { server, url } = await serve(folder + '/');
  try {
    for (const [accept, encoding] of [['gzip, deflate, br', 'br'], ['br;q=0.5, gzip', 'br'], ['gzip', 'gzip'],
                                      ['br;q=0, gzip', 'gzip'], ['br;q=0, gzip;q=0', undefined], ['identity', undefined],
                                      [undefined, undefined]]) {
      const answer = await get(url + 'page.js', accept);
      assert.equal(answer.status, 200);
      assert.equal(answer.headers['content-encoding'], encoding, `Accept-Encoding: ${accept}`);
      assert.equal(answer.headers['content-type'], 'text/javascript; charset=utf-8');
      assert.equal(answer.headers.vary, 'Accept-Encoding');
      const decoded = encoding === 'br' ? brotliDecompressSync(answer.body)
                    : encoding === 'gzip' ? gunzipSync(answer.body) : answer.body;
      assert.equal(decoded.toString(), text);
      if (encoding) assert.ok(answer.body.length < text.length / 5);
      // Asked again with its tag: not sent again.
      const again = await new Promise(resolve => request(url + 'page.js',
        { headers: { 'Accept-Encoding': accept || '', 'If-None-Match': answer.headers.etag } }, resolve).end());
      assert.equal(again.statusCode, 304);
    }
    const plain = await get(url + 'plain.css', 'br, gzip');
    assert.equal(plain.headers['content-encoding'], undefined);
    assert.equal(plain.body.toString(), 'body {}');
    assert.equal((await get(url + 'missing.js', 'br, gzip')).status, 404);
  } finally {
    server.close();
    await rm(folder, { recursive: true, force: true });
  }
});

test("the build's compressed copies hold the page's files as they are now", async () => {
  const copies = readdirSync(kBuildFolder).filter(name => /\.(br|gz)$/.test(name));
  for (const needed of ['index.html', 'tastopisarz.js', 'tastopisarz.wasm', 'tastopisarz.data'])
    assert.ok(copies.includes(needed + '.br') && copies.includes(needed + '.gz'), needed);
  for (const copy of copies) {
    const packed = readFileSync(join(kBuildFolder, copy));
    const bytes = copy.endsWith('.br') ? brotliDecompressSync(packed) : gunzipSync(packed);
    assert.ok(bytes.equals(readFileSync(join(kBuildFolder, copy.slice(0, -3)))), `${copy} is stale`);
  }
});
