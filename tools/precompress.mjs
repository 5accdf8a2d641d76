// node tools/precompress.mjs FILE...: writes FILE.gz and FILE.br beside each file, compressed
// as far as gzip and brotli go, for a server that sends a file's compressed copy to a browser
// that accepts it (the page's server, the school's). The same bytes at every build: no name
// or time in the gzip header.
import { readFileSync, writeFileSync, renameSync } from 'node:fs';
import { brotliCompressSync, gzipSync, constants } from 'node:zlib';

function writeWhole(path, bytes) {
  writeFileSync(path + '.tmp', bytes);
  renameSync(path + '.tmp', path);
}

for (const file of process.argv.slice(2)) {
  const bytes = readFileSync(file);
  writeWhole(file + '.gz', gzipSync(bytes, { level: 9 }));
  writeWhole(file + '.br', brotliCompressSync(bytes, {
    params: {
      [constants.BROTLI_PARAM_QUALITY]: constants.BROTLI_MAX_QUALITY,
      [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length,
    },
  }));
}
