// Driving the built page in chromium: loading it, reading its screen through the page's
// read-only test view, and typing on physical keys (KeyboardEvent.code) as a touch typist
// would, with the Shift and Alt of the other hand.
import { launch } from './browser.mjs';
import { serve } from './serve.mjs';
import { fileURLToPath } from 'node:url';
import { dirname, join } from 'node:path';

export const kBuildFolder = process.env.TASTO_WEB_BUILD ||
  join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'build-web') + '/';

// One server and one browser for a test file; a fresh context (empty storage) a visit.
export async function start() {
  const { server, url } = await serve(kBuildFolder);
  const browser = await launch();
  return {
    url,
    browser,
    async close() { await browser.close(); server.close(); },
  };
}

export async function screen(page) { return page.evaluate(() => (window.tastopisarz ? window.tastopisarz.screenText() : '')); }
export async function attributes(page) { return page.evaluate(() => window.tastopisarz.screenAttributes()); }
export async function stats(page) { return page.evaluate(() => window.tastopisarz.stats()); }
export function row(text, number) { return text.split('\n')[number - 1]; }

// Waits until the screen passes test (a function of its text), polling; fails with the screen.
export async function waitForScreen(page, test, what, timeoutMs = 20000) {
  const until = Date.now() + timeoutMs;
  let text = '';
  while (Date.now() < until) {
    text = await screen(page);
    if (test(text)) return text;
    await page.waitForTimeout(20);
  }
  throw new Error(`waited in vain for ${what}; the screen:\n${text}`);
}
export const shows = (page, needle, timeoutMs) =>
  waitForScreen(page, text => text.includes(needle), JSON.stringify(needle), timeoutMs);

// Presses a key (a KeyboardEvent.code), held a moment as a person holds it: the lessons read
// which modifier is held when they take the key.
export async function press(page, code, modifiers = []) {
  for (const modifier of modifiers) { await page.keyboard.down(modifier); await page.waitForTimeout(10); }
  await page.keyboard.down(code);
  await page.waitForTimeout(25);
  await page.keyboard.up(code);
  for (const modifier of [...modifiers].reverse()) { await page.waitForTimeout(10); await page.keyboard.up(modifier); }
  await page.waitForTimeout(15);
}

const kLeftHand = new Set('qwertasdfgzxcvb`12345'.split(''));
const kShifted = { '!': '1', '@': '2', '#': '3', '$': '4', '%': '5', '^': '6', '&': '7', '*': '8',
  '(': '9', ')': '0', '_': '-', '+': '=', '{': '[', '}': ']', ':': ';', '"': "'", '<': ',', '>': '.',
  '?': '/', '~': '`' };
const kCodes = { '-': 'Minus', '=': 'Equal', '[': 'BracketLeft', ']': 'BracketRight', ';': 'Semicolon',
  "'": 'Quote', ',': 'Comma', '.': 'Period', '/': 'Slash', '`': 'Backquote', ' ': 'Space',
  '←': 'Backspace', '◄': 'Enter' };
const kPolish = { 'ą': 'a', 'ć': 'c', 'ę': 'e', 'ł': 'l', 'ń': 'n', 'ó': 'o', 'ś': 's', 'ź': 'x', 'ż': 'z' };

// The key of a character as the drill rows show it, with the Shift or Alt of the other hand
// (with rightAlt, every Polish letter with the right Alt):
// { code, shift, alt } with shift and alt 'ShiftLeft'/'ShiftRight', 'AltLeft'/'AltRight' or null.
export function keyOf(ch, { rightAlt = false } = {}) {
  const polishSmall = kPolish[ch] || kPolish[ch.toLowerCase()];
  if (polishSmall) {
    const capital = ch !== ch.toLowerCase();
    const left = kLeftHand.has(polishSmall);
    return { code: 'Key' + polishSmall.toUpperCase(), alt: left || rightAlt ? 'AltRight' : 'AltLeft',
             shift: capital ? (left ? 'ShiftRight' : 'ShiftLeft') : null };
  }
  let base = ch, shift = null;
  if (kShifted[ch]) base = kShifted[ch];
  else if (ch >= 'A' && ch <= 'Z') base = ch.toLowerCase();
  if (base !== ch) shift = kLeftHand.has(base) ? 'ShiftRight' : 'ShiftLeft';
  let code = kCodes[base];
  if (!code && base >= 'a' && base <= 'z') code = 'Key' + base.toUpperCase();
  if (!code && base >= '0' && base <= '9') code = 'Digit' + base;
  if (!code) throw new Error(`no key for ${JSON.stringify(ch)}`);
  return { code, shift, alt: null };
}

export async function typeChar(page, ch, { wrongShift = false, rightAlt = false, alt = null } = {}) {
  const key = keyOf(ch, { rightAlt });
  const modifiers = [];
  if (key.shift) modifiers.push(wrongShift ? (key.shift === 'ShiftLeft' ? 'ShiftRight' : 'ShiftLeft') : key.shift);
  if (key.alt) modifiers.push(alt || key.alt);
  await press(page, key.code, modifiers);
}

// The 40 characters of a drill as its row shows them: every other column from column 1.
export function drillOf(text, rowNumber = 17) {
  const cells = [...row(text, rowNumber)];
  const drill = [];
  for (let i = 0; i < cells.length; i += 2) drill.push(cells[i]);
  while (drill.length && drill[drill.length - 1] === ' ') drill.pop();
  return drill;
}

// Sets one of the preference check boxes and waits until the browser has stored the
// preferences file (a reload at once would otherwise race the store's write).
export async function setCheckBox(page, selector, checked = true) {
  const saves = (await stats(page)).saves || 0;
  await (checked ? page.check(selector) : page.uncheck(selector));
  if (!(await stats(page)).nothingKept)
    await page.waitForFunction(before => (window.tastopisarz.stats().saves || 0) > before, saves);
}

// A first visit: the page loaded, the first-run question answered (a new TAST.CFG, the
// Polish letters in the program's own font).
export async function answerFirstRun(page) {
  await shows(page, 'Twoj wybor (<Esc>,<Del>):');
  await press(page, 'Delete');
  await shows(page, 'Twoja decyzja');
  await press(page, 'Enter');
}

// The main menu: its bar on row 1 and its hint on row 25.
export const atMenu = text => row(text, 1).includes('Poziom I') && row(text, 25).includes('Enter - wykonaj');

// Types a drill of the lessons with the text row (row 17, its arrow on row 18), each key once
// the lesson has taken the one before: the arrow has moved on, or, after a wrong key, the
// wrong key's flash is over. wrongShift(i) says which characters get the wrong Shift first.
export async function typeDrill(page, drill, { wrongShift = () => false, typeWith = typeChar } = {}) {
  for (let i = 0; i < drill.length; ++i) {
    if (wrongShift(i)) {
      await typeChar(page, drill[i], { wrongShift: true });
      await page.waitForTimeout(400);
    }
    await typeWith(page, drill[i]);
    const column = 2 * (i + 1) + 1;
    await waitForScreen(page, text => i + 1 === drill.length ? text.includes('ocena:')
                                                             : [...row(text, 18)][column - 1] === '↑',
                        `the arrow under character ${i + 2} of the drill`);
  }
  return waitForScreen(page, text => text.includes('ocena:'), 'the results');
}

// A key typed with the right Alt as a browser on Windows reports AltGr: a left Ctrl press and
// the right Alt press stamped with the same moment (sent through the DevTools protocol, which
// takes the moment as given), the same pair again on release.
export async function typeWithWindowsAltGr(page, ch, { rightAlt = false } = {}) {
  const key = keyOf(ch, { rightAlt });
  if (key.alt !== 'AltRight') return typeChar(page, ch);
  const cdp = page.tastoCdp || (page.tastoCdp = await page.context().newCDPSession(page));
  const send = (type, code, vk, location, modifiers, timestamp) =>
    cdp.send('Input.dispatchKeyEvent', { type, code, key: code, windowsVirtualKeyCode: vk, location,
                                          modifiers, ...(timestamp ? { timestamp } : {}) });
  const shiftCode = key.shift;
  if (shiftCode) await send('rawKeyDown', shiftCode, 16, shiftCode === 'ShiftLeft' ? 1 : 2, 8);
  let moment = Date.now() / 1000;
  await send('rawKeyDown', 'ControlLeft', 17, 1, 2 | 8 * !!shiftCode, moment);
  await send('rawKeyDown', 'AltRight', 18, 2, 3 | 8 * !!shiftCode, moment);
  await page.waitForTimeout(10);
  await send('rawKeyDown', key.code, key.code.charCodeAt(3), 0, 3);
  await page.waitForTimeout(25);
  await send('keyUp', key.code, key.code.charCodeAt(3), 0, 3);
  await page.waitForTimeout(10);
  moment = Date.now() / 1000;
  await send('keyUp', 'ControlLeft', 17, 1, 1, moment);
  await send('keyUp', 'AltRight', 18, 2, 0, moment);
  if (shiftCode) await send('keyUp', shiftCode, 16, shiftCode === 'ShiftLeft' ? 1 : 2, 0);
  await page.waitForTimeout(15);
}
