// The browser edition's figures (not a test): node bench/web_bench.mjs, after
// scripts/web.sh --build-only (tests/web's npm packages installed by scripts/deps.sh), in
// headless chromium, each beside the floor: a plain page written here that draws an 80 x 25
// text screen on a canvas of the same size and answers a key by drawing one cell. With
// WEB_BENCH_BEFORE=DIR an earlier build folder is measured beside them too. The visits and
// keys of the pages take turns, so that a busy machine weighs on each alike.
// - transfer: the files a first visit asks for before its first frame, and after it, raw,
//   gzip and brotli (the build's .gz and .br beside each file, as the page's server sends them);
// - first frame: navigation start to the end of the first drawing on the canvas, on a first
//   visit (no cache, no storage: the first-run question) and on the next one (a reload: the
//   browser's cache and the page's storage as the first left them), median of RUNS; for our
//   page split at the moment it starts the program's main (what comes before: fetching, the
//   scripts, compiling the module, the lesson files; after: the program's own start);
// - key to canvas: a key event's timeStamp (when the browser took the input) to the end of
//   the first canvas update after it (putImageData returned: the canvas holds the new
//   pixels), in lesson 22, each key held until the picture has changed, median and 95th
//   percentile; beside it the whole answer (the arrow, drawn after the click's 1 ms);
// - idle CPU: the renderer's CPU time while the tab waits at the main menu, IDLE_SECONDS
//   (from the DevTools protocol), and that of all chromium processes (from /proc).
import { mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { existsSync, readFileSync, readdirSync } from 'node:fs';
import { brotliCompressSync, gzipSync } from 'node:zlib';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { launch } from '../tests/web/browser.mjs';
import { serve } from '../tests/web/serve.mjs';
import { kBuildFolder, answerFirstRun, press, waitForScreen, atMenu, shows, row, drillOf, keyOf } from '../tests/web/tasto_page.mjs';

const kRuns = Number(process.env.RUNS || 15);
const kKeys = Math.min(39, Number(process.env.KEYS || 39));  // the 40th key ends the lesson
const kIdleSeconds = Number(process.env.IDLE_SECONDS || 20);
const kBefore = process.env.WEB_BENCH_BEFORE ? resolve(process.env.WEB_BENCH_BEFORE) + '/' : null;
const sorted = values => [...values].sort((a, b) => a - b);
const median = values => sorted(values)[Math.floor(values.length / 2)];
const percentile = (values, p) => sorted(values)[Math.min(values.length - 1, Math.ceil(values.length * p) - 1)];
const ms = value => `${value.toFixed(2)} ms`;
const kib = bytes => `${(bytes / 1024).toFixed(1)} KiB`;
const ratio = (a, b) => `x${(a / b).toFixed(2)}`;

// The floor: 80 x 25 cells on a canvas that fills the page's width in device pixels, as the
// program's does; the screen drawn as text once, then each key inverts one cell's pixels and
// puts that rectangle.
const kFloorPage = `<!DOCTYPE html>
<html lang="pl"><head><meta charset="utf-8"><title>floor</title>
<style>html, body { margin: 0; background: #000; overflow: hidden; } canvas { display: block; }</style>
</head><body><canvas id="screen"></canvas>
<script>
'use strict';
const canvas = document.getElementById('screen');
const ratio = window.devicePixelRatio || 1;
canvas.width = Math.floor(document.documentElement.clientWidth * ratio);
canvas.height = Math.ceil(canvas.width * 400 / 720);
canvas.style.width = canvas.width / ratio + 'px';
const context = canvas.getContext('2d', { alpha: false });
const cellWidth = Math.floor(canvas.width / 80), cellHeight = Math.floor(canvas.height / 25);
context.font = cellHeight + 'px monospace';
context.textBaseline = 'top';
context.fillStyle = '#aaa';
const line = 'Tastopisarz 0123456789 zażółć gęślą jaźń ZAŻÓŁĆ GĘŚLĄ JAŹŃ abcdefghijklmnopqrstuv';
for (let r = 0; r < 25; ++r) context.fillText(line.slice(0, 80), 0, r * cellHeight);
window.floor = { firstFrameMs: performance.now() };
const cell = new ImageData(cellWidth, cellHeight);
let at = 0;
window.addEventListener('keydown', event => {
  event.preventDefault();
  const x = (at % 80) * cellWidth, y = (Math.floor(at / 80) % 25) * cellHeight;
  ++at;
  const pixels = cell.data;
  for (let i = 0; i < pixels.length; i += 4) { pixels[i] = pixels[i + 1] = pixels[i + 2] = at & 1 ? 170 : 0; pixels[i + 3] = 255; }
  context.putImageData(cell, x, y);
}, true);
</script></body></html>
`;

// Before any script of a page: the moments the canvas took new pixels and the keys' moments.
function probe() {
  window.benchPuts = [];
  window.benchKeys = [];
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    const result = put.apply(this, args);
    window.benchPuts.push(performance.now());
    return result;
  };
  window.addEventListener('keydown', event => window.benchKeys.push(event.timeStamp), true);
}

function gzipped(folder, file, bytes) {
  return existsSync(join(folder, file + '.gz')) ? readFileSync(join(folder, file + '.gz')).length
                                                : gzipSync(bytes, { level: 9 }).length;
}
function brotlied(folder, file, bytes) {
  return existsSync(join(folder, file + '.br')) ? readFileSync(join(folder, file + '.br')).length
                                                : brotliCompressSync(bytes).length;
}

const floorFolder = await mkdtemp(join(tmpdir(), 'tasto-floor-'));
await writeFile(join(floorFolder, 'index.html'), kFloorPage);
const browser = await launch();
const servers = [];
async function site(folder) {
  const { server, url } = await serve(folder.endsWith('/') ? folder : folder + '/');
  servers.push(server);
  return url;
}
const pages = [{ name: 'ours', url: await site(kBuildFolder), folder: kBuildFolder },
               { name: 'floor', url: await site(floorFolder), floor: true }];
if (kBefore) pages.push({ name: 'before', url: await site(kBefore), folder: kBefore });

async function visit(url) {
  const context = await browser.newContext();
  await context.addInitScript(probe);
  const page = await context.newPage();
  await page.goto(url, { waitUntil: 'commit' });
  return { context, page };
}

try {
  // Transfer: what a first visit asks for, before and after its first frame.
  for (const entry of pages.filter(p => !p.floor)) {
    const { context, page } = await visit(entry.url);
    await page.waitForFunction(() => window.tastopisarz.stats().navigationToFirstFrameMs !== null);
    await page.waitForTimeout(1500);  // what comes after the first frame has come
    const { first, files } = await page.evaluate(() => ({
      first: window.tastopisarz.stats().navigationToFirstFrameMs,
      files: [{ name: 'index.html', start: 0 },
              ...performance.getEntriesByType('resource').map(e => ({ name: new URL(e.name).pathname.slice(1), start: e.startTime }))],
    }));
    await context.close();
    const totals = { before: [0, 0, 0], after: [0, 0, 0] };
    console.log(`${entry.name}: files of a first visit (raw, gzip, brotli)`);
    for (const { name, start } of files) {
      const path = join(entry.folder, name || 'index.html');
      if (!existsSync(path)) continue;  // an answer of a school's server (api/...)
      const bytes = await readFile(path);
      const sizes = [bytes.length, gzipped(entry.folder, name, bytes), brotlied(entry.folder, name, bytes)];
      const when = start < first ? 'before' : 'after';
      sizes.forEach((size, i) => { totals[when][i] += size; });
      console.log(`  ${name.padEnd(30)} ${String(sizes[0]).padStart(8)} ${String(sizes[1]).padStart(8)} ${String(sizes[2]).padStart(8)} B  ${when} the first frame`);
    }
    console.log(`${entry.name}: before the first frame ${kib(totals.before[0])} raw, ${kib(totals.before[1])} gzip ` +
                `(target <= 200 KiB), ${kib(totals.before[2])} brotli; after it ${kib(totals.after[1])} gzip`);
  }

  // First frame, the pages' visits taking turns: a first visit, then the next one in the same
  // browser (its cache, the compiled module and the kept files there).
  const loads = new Map(pages.map(p => [p.name, []]));
  const reloads = new Map(pages.map(p => [p.name, []]));
  // Where our page's time goes: navigation to the program's main, main to the first frame.
  const mains = new Map(pages.map(p => [p.name, { load: [], reload: [] }]));
  const mainOf = async (page, entry, what) => {
    if (entry.floor) return;
    const at = await page.evaluate(() => window.tastopisarz.stats().navigationToMainMs);
    if (typeof at === 'number') mains.get(entry.name)[what].push(at);
  };
  // Read once the page has started: the first evaluation puts playwright's own script into
  // the page, whose start it would slow down otherwise.
  const firstFrame = async (page, entry) => {
    await page.waitForTimeout(1000);
    return (entry.floor
      ? await page.waitForFunction(() => window.floor && window.floor.firstFrameMs)
      : await page.waitForFunction(() => window.tastopisarz.stats().navigationToFirstFrameMs)).jsonValue();
  };
  for (let i = 0; i < kRuns; ++i) {
    for (const entry of pages) {
      const { context, page } = await visit(entry.url);
      loads.get(entry.name).push(await firstFrame(page, entry));
      await mainOf(page, entry, 'load');
      await page.reload({ waitUntil: "commit" });
      reloads.get(entry.name).push(await firstFrame(page, entry));
      await mainOf(page, entry, 'reload');
      await context.close();
    }
  }
  for (const [what, figures, key] of [['a first visit', loads, 'load'], ['the next visit', reloads, 'reload']]) {
    const floorLoad = median(figures.get('floor'));
    for (const [name, times] of mains) {
      if (times[key].length === 0) continue;
      const frames = figures.get(name);
      const rest = times[key].map((at, i) => frames[i] - at);
      console.log(`  ${name}, ${what}: navigation -> the program's main ${ms(median(times[key]))}, ` +
                  `main -> first frame ${ms(median(rest))} (medians)`);
    }
    for (const [name, values] of figures) {
      console.log(`first frame, ${what}, ${name}: median ${ms(median(values))}, min ${ms(Math.min(...values))}, ` +
                  `max ${ms(Math.max(...values))} over ${values.length} visits` +
                  (name === 'floor' ? '' : ` (${ratio(median(values), floorLoad)} the floor; target <= 60 ms)`));
    }
  }

  // Key to canvas. Our page (and the earlier build) in lesson 22 (no Shift in its drill):
  // each key puts the key out, lights the next one, and after the click's 1 ms moves the
  // arrow on. The floor draws a cell for every key.
  const typists = [];
  for (const entry of pages) {
    const { context, page } = await visit(entry.url);
    const typist = { entry, context, page, first: [], whole: [] };
    if (!entry.floor) {
      await answerFirstRun(page);
      await page.check('#skip-intro');
      await page.reload();
      await waitForScreen(page, atMenu, 'the main menu');
      await press(page, 'ArrowRight');
      await press(page, 'ArrowDown');
      await press(page, 'Enter');
      await shows(page, 'Lekcja 22');
      await press(page, 'Space');
      const drillScreen = await waitForScreen(page, text => row(text, 18).startsWith('↑'), 'the drill');
      typist.codes = drillOf(drillScreen).slice(0, kKeys).map(ch => keyOf(ch).code);
    } else {
      await page.waitForFunction(() => window.floor);
      typist.codes = Array.from({ length: kKeys }, (_, i) => ['KeyF', 'KeyJ'][i % 2]);
    }
    typists.push(typist);
  }
  for (let i = 0; i < kKeys; ++i) {
    for (const typist of typists) {
      const { page } = typist;
      const puts = await page.evaluate(() => window.benchPuts.length);
      await page.keyboard.down(typist.codes[i]);
      await page.waitForFunction(n => window.benchPuts.length > n, puts);
      await page.waitForTimeout(30);  // the rest of the answer
      const { key, after } = await page.evaluate(n => ({
        key: window.benchKeys[window.benchKeys.length - 1], after: window.benchPuts.slice(n) }), puts);
      await page.keyboard.up(typist.codes[i]);
      const answer = after.filter(moment => moment >= key && moment - key < 30);
      typist.first.push(answer[0] - key);
      typist.whole.push(answer[answer.length - 1] - key);
      await page.waitForTimeout(50);
    }
  }
  const floorKeys = typists.find(t => t.entry.floor).first;
  for (const { entry, first, whole } of typists) {
    const beside = entry.floor ? '' : `, ${ratio(median(first), median(floorKeys))} / ` +
                                      `${ratio(percentile(first, 0.95), percentile(floorKeys, 0.95))} the floor ` +
                                      '(target <= 1.2 ms median, <= 2.5 ms p95)';
    console.log(`key to canvas, ${entry.name}: median ${ms(median(first))}, p95 ${ms(percentile(first, 0.95))}` +
                ` over ${first.length} keys${beside}`);
    if (!entry.floor) {
      console.log(`  the whole answer (the arrow after the click's 1 ms): median ${ms(median(whole))}, ` +
                  `p95 ${ms(percentile(whole, 0.95))}`);
    }
  }

  // Idle CPU at the main menu, our page: the renderer's CPU time over the spell, from the
  // DevTools protocol, and the clock ticks (1/100 s) of every chromium process, from /proc.
  const ours = typists.find(t => t.entry.name === 'ours');
  for (const typist of typists) if (typist !== ours) await typist.context.close();
  const { page, context } = ours;
  await press(page, 'Escape');
  await waitForScreen(page, atMenu, 'the main menu');
  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable', { timeDomain: 'threadTicks' });
  const cpu = async () => (await cdp.send('Performance.getMetrics')).metrics.find(m => m.name === 'ProcessTime').value;
  await page.waitForTimeout(1000);
  const browserTicks = () => {
    let ticks = 0;
    for (const pid of readdirSync('/proc').filter(name => /^\d+$/.test(name))) {
      try {
        if (!readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes('chromium')) continue;
        const fields = readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
        ticks += Number(fields[11]) + Number(fields[12]);
      } catch { /* gone meanwhile */ }
    }
    return ticks;
  };
  const cpuBefore = await cpu(), ticksBefore = browserTicks(), wallBefore = Date.now();
  await page.waitForTimeout(kIdleSeconds * 1000);
  const cpuAfter = await cpu(), ticksAfter = browserTicks(), wallAfter = Date.now();
  const seconds = (wallAfter - wallBefore) / 1000;
  const share = (cpuAfter - cpuBefore) / seconds * 100;
  const browserShare = (ticksAfter - ticksBefore) / 100 / seconds * 100;
  console.log(`CPU of the tab idling at the main menu: ${share.toFixed(2)} % of a core over ${kIdleSeconds} s ` +
              `(target <= 1 %); all chromium processes ${browserShare.toFixed(2)} %`);
  await context.close();
} finally {
  await browser.close();
  for (const server of servers) server.close();
  await rm(floorFolder, { recursive: true, force: true });
}
