// The page's "Postępy" panel in Debian's chromium: after a lesson it shows the run, drawn by
// the history's own module; after a reload the run is still there (IndexedDB); the SVG
// carries the run's numbers. Needs the page built in build-web/ (scripts/web.sh --build-only).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { start, row, shows, waitForScreen, press, typeDrill, drillOf, keyOf, answerFirstRun,
         atMenu, setCheckBox } from './tasto_page.mjs';

let site;
before(async () => { site = await start(); });
after(async () => { await site.close(); });

// The panel opened, once it shows what selector finds.
async function panelHtml(page, selector = '#postepy svg.heatmap') {
  if (await page.isHidden('#postepy')) await page.click('#postepy-button');
  await page.waitForSelector(selector, { timeout: 20000 });
  return page.innerHTML('#postepy');
}

test('after lesson 23 the Postępy panel shows the run with its wrong-side Shifts, and still after a reload',
  async () => {
    const context = await site.browser.newContext();
    const page = await context.newPage();
    const problems = [];
    page.on('pageerror', error => problems.push(error.message));
    await page.goto(site.url);
    await answerFirstRun(page);
    await setCheckBox(page, '#skip-intro');
    await page.reload();
    await waitForScreen(page, atMenu, 'the main menu');
    // The history's module comes after the program's first frame.
    await page.waitForFunction(() => window.tastoHistory.state().ready, null, { timeout: 20000 });
    assert.match(await panelHtml(page, '#postepy p'), /Nie ma jeszcze żadnego przebiegu/);
    await page.click('#postepy-button');  // closed again: the keys go to the program

    // "Poziom II", item 2: lesson 23, its two first capitals with the wrong Shift.
    await press(page, 'ArrowRight');
    await press(page, 'ArrowDown');
    await press(page, 'ArrowDown');
    await press(page, 'Enter');
    await shows(page, 'Lekcja 23');
    await press(page, 'Space');
    const drillScreen = await waitForScreen(page, text => row(text, 18).startsWith('↑'), 'the drill');
    const drill = drillOf(drillScreen);
    const capitals = drill.flatMap((ch, i) => (ch >= 'A' && ch <= 'Z' ? [i] : [])).slice(0, 2);
    assert.equal(capitals.length, 2, 'the drill has two capitals');
    for (const i of capitals) assert.equal(keyOf(drill[i]).shift, 'ShiftRight');
    const result = await typeDrill(page, drill, { wrongShift: i => capitals.includes(i) });
    const speed = Number(result.match(/(\d+) WPM/)[1]);
    const precision = Number(result.match(/precyzja: (\d+) %/)[1]);
    const grade = result.match(/ocena: (\S+)/)[1];
    await page.waitForFunction(() => window.tastoHistory.state().recorded === 1 &&
                               window.tastoHistory.state().saves > 0, null, { timeout: 10000 });

    const check = html => {
      assert.match(html, /Przebiegów: <b>1<\/b>/);
      assert.ok(html.includes(`data-speed="${speed}.0" data-precision="${precision}.0"`), html);
      assert.ok(html.includes(`data-lesson="23" data-best="${grade}"`), html);
      // The run keeps the Alt rule it was typed under (the course's own here).
      assert.ok(html.includes('<span class="alt">Alt drugiej ręki</span>'), html);
      // Both wrong presses were the left Shift held for the right one.
      assert.ok(html.includes('data-key="130" data-errors="2"'), html);
      assert.ok(!html.includes('data-key="131"'), html);
      assert.ok(html.includes('│ Shift │  Z  │'), 'the heat map is drawn on the keyboard picture');
    };
    check(await panelHtml(page));

    await page.reload();
    await waitForScreen(page, atMenu, 'the main menu after the reload');
    check(await panelHtml(page));
    assert.deepEqual(problems, []);
    await context.close();
  });

// A store damaged in the browser's storage: the next run moves it aside and begins a new one,
// and the panel says so in Polish, as the page speaks (the module has the Polish of the
// history's notes compiled in).
test('a damaged history in the browser is moved aside and the panel says so in Polish', async () => {
  const context = await site.browser.newContext();
  const page = await context.newPage();
  await page.goto(site.url);
  await page.waitForFunction(() => window.tastoHistory && window.tastoHistory.state().ready, null,
                              { timeout: 20000 });
  await page.evaluate(() => new Promise((resolve, reject) => {
    // The module's folder as the browser keeps it (emscripten's IDBFS: one entry a file).
    const open = indexedDB.open('/historia');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const db = open.result;
      const write = db.transaction(['FILE_DATA'], 'readwrite');
      write.objectStore('FILE_DATA').put(
        { timestamp: new Date(), mode: 0o100644, contents: new Uint8Array(8192).fill(120) },
        '/historia/historia.sqlite');
      write.oncomplete = () => { db.close(); resolve(); };
      write.onerror = () => reject(write.error);
    };
  }));
  await page.reload();
  await page.waitForFunction(() => window.tastoHistory && window.tastoHistory.state().ready, null,
                              { timeout: 20000 });
  await page.evaluate(() => window.tastoHistory.record(
    JSON.stringify({ runs: [{ at: Date.now(), lesson: 1, mode: 1, characters: 10, speed: 20 }] })));
  await page.waitForFunction(() => window.tastoHistory.state().recorded === 1, null, { timeout: 10000 });
  const html = await panelHtml(page, '#postepy p.failure');
  assert.match(html, /tastopisarz: historia \/historia\/historia\.sqlite była uszkodzona \([^)]*\): przeniesiona do \/historia\/historia\.sqlite\.uszkodzony-\d{4}-\d\d-\d\d, zaczęta nowa/);
  assert.match(html, /Przebiegów: <b>1<\/b>/);
  await context.close();
});
