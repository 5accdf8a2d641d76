// The browser edition in Debian's chromium: the page as a user meets it. Needs the page built
// in build-web/ (scripts/web.sh --build-only; scripts/test.sh builds it).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { start, screen, attributes, stats, row, shows, waitForScreen, press, typeChar, typeDrill, drillOf,
         keyOf, answerFirstRun, atMenu, typeWithWindowsAltGr, setCheckBox } from './tasto_page.mjs';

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
  await setCheckBox(page, '#skip-intro');
  await page.reload();
}

// A fresh visitor who has answered the first-run question and skips the introduction,
// waiting at the main menu; gives the context, the page and the menu's screen.
async function atTheMenu(options = {}) {
  const context = await site.browser.newContext(options);
  const page = await visit(context);
  await answerFirstRun(page);
  await skipIntroduction(page);
  const menu = await waitForScreen(page, atMenu, 'the main menu');
  return { context, page, menu };
}

// From the main menu (closed) to a lesson of the second level: → opens level II.
async function openLevelTwoLesson(page, item) {
  await press(page, 'ArrowRight');
  await press(page, 'ArrowDown');
  for (let i = 1; i < item; ++i) await press(page, 'ArrowDown');
  await press(page, 'Enter');
}

// Item `item` of level II, whose page names `title`, started with Space: the drill's screen.
async function startLevelTwoDrill(page, item, title) {
  await openLevelTwoLesson(page, item);
  await shows(page, title);
  await press(page, 'Space');
  return waitForScreen(page, text => row(text, 18).startsWith('↑'), 'the drill');
}

// Konfiguracja, Kolory: M switches to the colours of a mono screen, Enter keeps them (not saved).
async function chooseMonoColours(page) {
  for (let i = 0; i < 4; ++i) await press(page, 'ArrowRight');
  await press(page, 'ArrowDown');
  await press(page, 'ArrowDown');
  await press(page, 'Enter');
  await shows(page, 'M - mono');
  await press(page, 'KeyM');
  await press(page, 'Enter');
  await waitForScreen(page, text => !text.includes('M - mono'), 'the menu again');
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
  const { context, page } = await atTheMenu();
  const drillScreen = await startLevelTwoDrill(page, 2, 'Lekcja 23');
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

test('right Alt + a letter in lesson 28 is right when the browser adds a left Ctrl (AltGr on Windows)', async () => {
  const { context, page } = await atTheMenu();
  const drillScreen = await startLevelTwoDrill(page, 7, 'Lekcja 28');
  const drill = drillOf(drillScreen);
  const withRightAlt = drill.filter(ch => keyOf(ch).alt === 'AltRight');
  assert.ok(withRightAlt.length > 0, `the drill has letters of the right Alt: ${drill.join('')}`);
  const result = await typeDrill(page, drill, { typeWith: typeWithWindowsAltGr });
  assert.equal(errorsOf(result), 0, result);
  // The program was sent right Alt, and never the left Ctrl that came with it.
  const sent = (await page.evaluate(() => window.tastopisarz.scanLog())).split(' ');
  const leftCtrl = sent.filter((byte, i) => (byte === '1d' || byte === '9d') && sent[i - 1] !== 'e0');
  assert.ok(sent.some((byte, i) => byte === '38' && sent[i - 1] === 'e0'), sent.join(' '));
  assert.deepEqual(leftCtrl, [], sent.join(' '));
  assert.deepEqual(page.problems, []);
  await context.close();
});

// "Polskie litery prawym Altem" writes polish_letters = right-alt; from the next start every
// Polish letter is right Alt (AltGr, as Windows reports it) + the letter, the left Alt + the
// letter is an error, and the keyboard picture lights the right Alt.
test('with "Polskie litery prawym Altem" lesson 28 takes AltGr for every Polish letter and lights the right Alt', async () => {
  const { context, page } = await atTheMenu();
  await setCheckBox(page, '#right-alt');
  assert.match(await page.evaluate(() => window.tastopisarz.preferencesText()), /^polish_letters = right-alt$/m);
  await page.reload();
  await waitForScreen(page, atMenu, 'the main menu after the reload');
  assert.ok(await page.isChecked('#right-alt'), 'the check box shows the preference');
  const drillScreen = await startLevelTwoDrill(page, 7, 'Lekcja 28');
  const drill = drillOf(drillScreen);
  const letter = drill.findIndex(ch => keyOf(ch).alt === 'AltLeft');
  assert.ok(letter >= 0, `the drill has a letter of the course's left Alt: ${drill.join('')}`);
  // Types drill[from] .. drill[to - 1] with AltGr, each once the lesson has taken the one before.
  const typeByAltGr = async (from, to) => {
    for (let i = from; i < to; ++i) {
      await typeWithWindowsAltGr(page, drill[i], { rightAlt: true });
      const column = 2 * (i + 1) + 1;
      await waitForScreen(page, text => i + 1 === drill.length ? text.includes('ocena:')
                                                               : [...row(text, 18)][column - 1] === '↑',
                          `the arrow under character ${i + 2}`);
    }
  };
  await typeByAltGr(0, letter);
  // Row 11 of the keyboard picture: the labels "Alt" at columns 14 and 64, and "Space" at 38,
  // which is not lit while a letter is due.
  const labels = row(await attributes(page), 11);
  const [left, space, right] = [14, 38, 64].map(column => labels.substr((column - 1) * 2, 2));
  assert.equal(left, space, 'the left Alt is not lit');
  assert.notEqual(right, space, 'the right Alt is lit');
  // The course's left Alt: wrong; then the right one.
  await typeChar(page, drill[letter], { alt: 'AltLeft' });
  await page.waitForTimeout(400);
  await typeByAltGr(letter, drill.length);
  const result = await waitForScreen(page, text => text.includes('ocena:'), 'the results');
  assert.equal(errorsOf(result), 1, result);
  assert.deepEqual(page.problems, []);
  await context.close();
});

test('the intro check box writes the preference intro, kept beside the other lines of the file', async () => {
  const { context, page } = await atTheMenu();
  assert.match(await page.evaluate(() => window.tastopisarz.preferencesText()), /^intro = never$/m);
  await setCheckBox(page, '#skip-intro', false);
  await setCheckBox(page, '#right-alt');
  assert.equal(await page.evaluate(() => window.tastopisarz.preferencesText()),
               'intro = always\npolish_letters = right-alt\n');
  // Unchecked, the next start plays the introduction again.
  await page.reload();
  await shows(page, 'Tastopisarz 1.0');
  await page.waitForTimeout(1500);
  assert.ok(!atMenu(await screen(page)), 'the introduction plays');
  assert.deepEqual(page.problems, []);
  await context.close();
});

test('a colour change saved with "Zapisz konfigurację" is there after a reload', async () => {
  const { context, page } = await atTheMenu();
  const standard = await attributes(page);
  await chooseMonoColours(page);
  await press(page, 'ArrowDown');  // the list opens where it was left: Kolory
  await press(page, 'ArrowDown');
  await press(page, 'ArrowDown');  // Zapisz konfigurację
  const saves = (await stats(page)).saves || 0;
  await press(page, 'Enter');
  await page.waitForFunction(before => (window.tastopisarz.stats().saves || 0) > before, saves);
  // Below the open list (rows 8 to 25) the screen is as the closed menu shows it.
  const below = text => text.split('\n').slice(7).join('\n');
  const changed = below(await attributes(page));
  assert.notEqual(changed, below(standard), 'mono changes the colours');

  await page.reload();
  const again = await waitForScreen(page, atMenu, 'the main menu after the reload');
  assert.ok(!again.includes('TAST.CFG'), again);
  assert.equal(below(await attributes(page)), changed);
  assert.ok(await page.isChecked('#skip-intro'), 'the check box is remembered');
  assert.deepEqual(page.problems, []);
  await context.close();
});

test('after "Koniec" the page starts the program again on Enter, as from a fresh start', async () => {
  const { context, page, menu: first } = await atTheMenu();
  const firstAttributes = await attributes(page);
  // A change the first run does not save must not outlive it.
  await chooseMonoColours(page);
  assert.notEqual(await attributes(page), firstAttributes);
  await press(page, 'Escape');  // to "Koniec"
  await press(page, 'Enter');
  await page.waitForFunction(() => window.tastopisarz.stats().state === 'ended');
  assert.ok(await page.isVisible('#restart'));
  assert.equal((await stats(page)).exitCode, 0);
  await press(page, 'Enter');
  const second = await waitForScreen(page, atMenu, 'the main menu of the second run');
  assert.equal(second, first);
  assert.equal(await attributes(page), firstAttributes);
  assert.equal((await stats(page)).runs, 2);
  assert.ok(!(await page.isVisible('#restart')));
  // The second run takes keys as the first did: the first list opens.
  await press(page, 'ArrowDown');
  await shows(page, 'Lekcja 1');
  assert.deepEqual(page.problems, []);
  await context.close();
});

test('a changed program module stops at the start-up check, and the page offers a new start', async () => {
  const context = await site.browser.newContext();
  // The module as served, with one letter of a text in its data changed: still a valid
  // module, but no longer the one the build stamped.
  await context.route('**/tastopisarz.wasm', async route => {
    const response = await route.fetch();
    const bytes = Buffer.from(await response.body());
    const at = bytes.indexOf('momencik');
    assert.ok(at > 0, 'the text is in the module');
    bytes[at] = 'M'.charCodeAt(0);
    await route.fulfill({ response, body: bytes });
  });
  const page = await visit(context);
  await page.waitForFunction(() => window.tastopisarz.stats().state === 'ended');
  const text = await screen(page);
  assert.match(text, /Momencik/);
  assert.match(text, /Blad w pliku tastopisarz\.wasm - plik programu zostal zmieniony lub uszkodzony\./);
  assert.ok(await page.isVisible('#restart'));
  assert.match(await page.textContent('#ended'), /Program zakończył pracę/);
  await press(page, 'Enter');  // started again: the same module, the same stop
  await page.waitForFunction(() => window.tastopisarz.stats().runs === 2 && window.tastopisarz.stats().state === 'ended');
  assert.deepEqual(page.problems, []);
  await context.close();
});

test('a browser that cannot suspend WebAssembly (no JSPI) runs the ASYNCIFY build of the program', async () => {
  const context = await site.browser.newContext();
  await context.addInitScript(() => { delete WebAssembly.Suspending; });
  const modules = [];
  context.on('request', request => {
    const name = new URL(request.url()).pathname.split('/').pop();
    if (/^tastopisarz(-zgodny)?\.(js|wasm)$/.test(name)) modules.push(name);
  });
  const page = await visit(context);
  await answerFirstRun(page);
  await skipIntroduction(page);
  await waitForScreen(page, atMenu, 'the main menu');
  // Its waits unwind and rewind: a whole drill typed right is judged as in the other build.
  const drill = drillOf(await startLevelTwoDrill(page, 2, 'Lekcja 23'));
  assert.equal(errorsOf(await typeDrill(page, drill)), 0);
  assert.ok(modules.includes('tastopisarz-zgodny.wasm') && modules.includes('tastopisarz-zgodny.js'), modules.join());
  assert.ok((await stats(page)).frames > 0);
  assert.deepEqual(page.problems, []);
  await context.close();
});

test('the page keeps the keys the program takes from the browser and lets go of held keys on blur', async () => {
  const { context, page } = await atTheMenu({ viewport: { width: 1480, height: 880 } });
  await page.evaluate(() => {
    window.defaults = [];
    window.addEventListener('keydown', e => window.defaults.push([e.code, e.defaultPrevented]), true);
  });
  for (const code of ['Tab', 'Backspace', 'F1', 'F5', 'F10', 'AltLeft', 'AltRight', 'F11', 'MetaLeft']) await press(page, code);
  assert.deepEqual(await page.evaluate(() => window.defaults), [
    ['Tab', true], ['Backspace', true], ['F1', true], ['F5', true], ['F10', true], ['AltLeft', true],
    ['AltRight', true], ['F11', false], ['MetaLeft', false]]);
  // Keys held when the page loses the focus are released for the program.
  await page.keyboard.down('ShiftRight');
  await page.keyboard.down('AltRight');
  await page.waitForTimeout(50);
  await page.evaluate(() => window.dispatchEvent(new Event('blur')));
  await page.waitForFunction(() => window.tastopisarz.scanLog().split(' ').slice(-3).sort().join(' ') === 'b6 b8 e0');
  const sent = (await page.evaluate(() => window.tastopisarz.scanLog())).split(' ');
  await page.keyboard.up('AltRight');
  await page.keyboard.up('ShiftRight');
  await page.waitForTimeout(50);
  assert.deepEqual((await page.evaluate(() => window.tastopisarz.scanLog())).split(' '), sent, 'no second release');
  // The screen on a smaller window (its sizes: layout.test.mjs).
  await page.setViewportSize({ width: 600, height: 420 });
  await page.waitForFunction(() => document.getElementById('screen').getBoundingClientRect().width <= 600);
  const small = await page.evaluate(() => document.getElementById('screen').getBoundingClientRect());
  assert.ok(small.width > 300 && Math.abs(small.width / small.height - 1.8) < 0.01, `shrunk to fit: ${small.width} x ${small.height}`);
  assert.deepEqual(page.problems, []);
  await context.close();
});

test('the speaker sounds from the first key on; the audio output sleeps while silent and wakes for a tone', async () => {
  const { context, page } = await atTheMenu();
  assert.equal((await stats(page)).audioState, 'none', 'no sound before a key');
  await press(page, 'KeyQ');  // a key the menu does not take: a beep
  await page.waitForFunction(() => window.tastopisarz.stats().soundBuffers > 0, null, { timeout: 3000 });
  await page.waitForFunction(() => window.tastopisarz.stats().audioState === 'suspended', null, { timeout: 10000 });
  const heard = (await stats(page)).soundBuffers;
  await press(page, 'KeyQ');
  await page.waitForFunction(n => window.tastopisarz.stats().soundBuffers > n, heard, { timeout: 3000 });
  assert.deepEqual(page.problems, []);
  await context.close();
});
