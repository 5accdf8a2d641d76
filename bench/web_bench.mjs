// The browser edition's figures (not a test): node bench/web_bench.mjs, after
// scripts/web.sh --build-only (tests/web's npm packages installed by scripts/deps.sh).
// - page load: navigation start to the first frame drawn on the canvas, headless chromium
//   (median of RUNS fresh visits);
// - transfer size: the files the page loads, raw and gzip;
// - key to canvas: a key event's timeStamp to the end of the canvas update it causes, in
//   lesson 22 (each key held until the picture has changed), median and 90th percentile;
// - idle CPU: the renderer's CPU time while the tab waits at the main menu, 20 s (from the
//   DevTools protocol), and that of all chromium processes (from /proc) over the same spell.
import { readFile } from 'node:fs/promises';
import { readFileSync, readdirSync } from 'node:fs';
import { gzipSync } from 'node:zlib';
import { join } from 'node:path';
import { start, kBuildFolder, answerFirstRun, press, waitForScreen, atMenu, shows, row, drillOf, keyOf } from '../tests/web/tasto_page.mjs';

const kRuns = Number(process.env.RUNS || 7);
const kIdleSeconds = Number(process.env.IDLE_SECONDS || 20);
const median = values => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const percentile = (values, p) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(values.length * p))];
const ms = value => `${value.toFixed(1)} ms`;

const site = await start();
try {
  // Transfer size.
  const files = ['index.html', 'page.js', 'page.css', 'tastopisarz.js', 'tastopisarz.wasm', 'tastopisarz.data'];
  let raw = 0, gzip = 0;
  for (const file of files) {
    const bytes = await readFile(join(kBuildFolder, file));
    raw += bytes.length;
    gzip += gzipSync(bytes, { level: 9 }).length;
    console.log(`  ${file.padEnd(18)} ${String(bytes.length).padStart(8)} B raw ${String(gzipSync(bytes, { level: 9 }).length).padStart(8)} B gzip`);
  }
  console.log(`transfer size: ${(raw / 1024).toFixed(0)} KiB raw, ${(gzip / 1024).toFixed(0)} KiB gzip (target <= 1024 KiB gzip)`);

  // Page load to the first frame.
  const loads = [];
  for (let i = 0; i < kRuns; ++i) {
    const context = await site.browser.newContext();
    const page = await context.newPage();
    await page.goto(site.url);
    await page.waitForFunction(() => window.tastopisarz.stats().navigationToFirstFrameMs !== null);
    loads.push(await page.evaluate(() => window.tastopisarz.stats().navigationToFirstFrameMs));
    await context.close();
  }
  console.log(`page load to first frame: median ${ms(median(loads))}, min ${ms(Math.min(...loads))}, max ${ms(Math.max(...loads))} over ${kRuns} visits (target <= 300 ms)`);

  // Key event to canvas change, in lesson 22 (no Shift in its drill): each key moves the
  // arrow on and lights the next key.
  const context = await site.browser.newContext();
  const page = await context.newPage();
  await page.goto(site.url);
  await answerFirstRun(page);
  await page.check('#skip-intro');
  await page.reload();
  await waitForScreen(page, atMenu, 'the main menu');
  await page.evaluate(() => {
    window.benchKeys = [];
    window.addEventListener('keydown', e => window.benchKeys.push(e.timeStamp), true);
  });
  await press(page, 'ArrowRight');
  await press(page, 'ArrowDown');
  await press(page, 'Enter');
  await shows(page, 'Lekcja 22');
  await press(page, 'Space');
  const drillScreen = await waitForScreen(page, text => row(text, 18).startsWith('↑'), 'the drill');
  const drill = drillOf(drillScreen).slice(0, 39);  // the last key ends the lesson
  const latencies = [];
  for (const ch of drill) {
    const { code } = keyOf(ch);
    const before = await page.evaluate(() => window.tastopisarz.stats().frames);
    await page.keyboard.down(code);
    await page.waitForFunction(n => window.tastopisarz.stats().frames > n, before);
    const { key, frame } = await page.evaluate(() => ({
      key: window.benchKeys[window.benchKeys.length - 1], frame: window.tastopisarz.stats().lastFrameMs }));
    await page.keyboard.up(code);
    latencies.push(frame - key);
    await page.waitForTimeout(80);
  }
  console.log(`key event to canvas change: median ${ms(median(latencies))}, 90th percentile ${ms(percentile(latencies, 0.9))} over ${latencies.length} keys (target median <= 4 ms)`);

  // Idle CPU at the main menu: the renderer's CPU time over the spell, from the DevTools protocol.
  await press(page, 'Escape');
  await waitForScreen(page, atMenu, 'the main menu');
  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable', { timeDomain: 'threadTicks' });
  const cpu = async () => (await cdp.send('Performance.getMetrics')).metrics.find(m => m.name === 'ProcessTime').value;
  await page.waitForTimeout(1000);
  // Clock ticks (1/100 s) of every chromium process, from /proc.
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
  console.log(`CPU of the tab idling at the main menu: ${share.toFixed(2)} % of a core over ${kIdleSeconds} s (target <= 1 %); all chromium processes ${browserShare.toFixed(2)} %`);
  await context.close();
} finally {
  await site.close();
}
