// The browser edition in Debian's chromium: the page as a user meets it. Needs the page built
// in build-web/ (scripts/web.sh --build-only; scripts/test.sh builds it).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { start, screen, attributes, stats, row, shows, waitForScreen, press, typeChar, typeDrill, drillOf,
         keyOf, answerFirstRun, atMenu } from './tasto_page.mjs';

let site;
before(async () => { site = await start(); });
after(async () => { await site.close(); });

// A fresh visitor: a browser context with empty storage.
async function visit(context) {
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', error => problems.push(error.message));
  await page.goto(site.url);
  page.problems = problems;
  return page;
}

async function skipIntroduction(page) {
  await page.check('#skip-intro');
  await page.reload();
}

// From the main menu (closed) to a lesson of the second level: → opens level II.
async function openLevelTwoLesson(page, item) {
  await press(page, 'ArrowRight');
  await press(page, 'ArrowDown');
  for (let i = 1; i < item; ++i) await press(page, 'ArrowDown');
  await press(page, 'Enter');
}

function errorsOf(text) {
  const match = text.match(/ilo(?:s|ś)(?:c|ć) b(?:l|ł)(?:e|ę)d(?:o|ó)w: (\d+)/);
  return match && Number(match[1]);
}

test('a first visit asks the first-run question, then the introduction passes with Space', async () => {
  const context = await site.browser.newContext();
  const page = await visit(context);
  await answerFirstRun(page);
  // The introduction types its pages; Space moves on once a page stands, earlier it beeps.
  const until = Date.now() + 120000;
  let text = await screen(page);
  while (!atMenu(text) && Date.now() < until) {
    await press(page, 'Space');
    await page.waitForTimeout(150);
    text = await screen(page);
  }
  assert.ok(atMenu(text), text);
  assert.deepEqual(page.problems, []);
  await context.close();
});

test('lesson 23 counts the two capitals typed with the wrong Shift and grades by the table', async () => {
  const context = await site.browser.newContext();
  const page = await visit(context);
  await answerFirstRun(page);
  await skipIntroduction(page);
  await waitForScreen(page, atMenu, 'the main menu');
  await openLevelTwoLesson(page, 2);
  await shows(page, 'Lekcja 23');
  await press(page, 'Space');
  const drillScreen = await waitForScreen(page, text => row(text, 18).startsWith('↑'), 'the drill');
  const drill = drillOf(drillScreen);
  assert.equal(drill.length, 40, drillScreen);
  const capitals = drill.flatMap((ch, i) => (ch >= 'A' && ch <= 'Z' ? [i] : [])).slice(0, 2);
  assert.equal(capitals.length, 2, 'the drill has two capitals');
  for (const i of capitals) assert.equal(keyOf(drill[i]).shift, 'ShiftRight', `${drill[i]}: a left-hand capital`);
  const result = await typeDrill(page, drill, { wrongShift: i => capitals.includes(i) });
  assert.equal(errorsOf(result), 2, result);
  const speed = Number(result.match(/(\d+) WPM/)[1]);
  // Two errors or more: "niedostateczna" up to 10 WPM, "mierna" above.
  const grade = speed <= 10 ? 'niedostateczna' : 'mierna';
  assert.match(result, new RegExp(`ocena: ${grade}\\s`), result);
  assert.deepEqual(page.problems, []);
  await context.close();
});
