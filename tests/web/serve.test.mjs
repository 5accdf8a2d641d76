// The page's server (scripts/web.sh runs it): it serves the page and ends as a finished job
// on Ctrl+C or a kill.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { fileURLToPath } from 'node:url';
import { kBuildFolder } from './tasto_page.mjs';

const kServer = fileURLToPath(new URL('./serve.mjs', import.meta.url));

for (const signal of ['SIGTERM', 'SIGINT']) {
  test(`the server answers, and ${signal} ends it with exit code 0`, async () => {
    const server = spawn(process.execPath, [kServer, kBuildFolder, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
    const [line] = await once(server.stdout, 'data');
    const url = String(line).match(/http:\/\/\S+/)[0];
    const response = await fetch(url);
    assert.equal(response.status, 200);
    assert.match(await response.text(), /<canvas id="screen"/);
    // A visitor still connected does not hold the server up.
    const held = await fetch(url + 'page.js');
    server.kill(signal);
    const [code, killedBy] = await once(server, 'exit');
    assert.deepEqual([code, killedBy], [0, null]);
    await held.text().catch(() => {});
  });
}
