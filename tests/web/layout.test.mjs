// The page on screens of every size, on a touch screen, without a network, and as an app to
// install: chromium with the viewports of a phone, a small laptop, a laptop and a desktop.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';
import { chromiumPath, kChromiumArgs } from './browser.mjs';
import { start, shows, waitForScreen, press, answerFirstRun, atMenu, setCheckBox } from './tasto_page.mjs';

let site;
before(async () => { site = await start(); });
after(async () => { await site.close(); });

const kWidth = 720, kHeight = 400;

async function visit(context) {
  const page = await context.newPage();
  page.problems = [];
  page.on('pageerror', error => page.problems.push(error.message));
  await page.goto(site.url);
  return page;
}

// A first visit that answers the first-run question and skips the introduction from then on:
// the page at the main menu.
async function toTheMenu(page) {
  await answerFirstRun(page);
  await setCheckBox(page, '#skip-intro');
  await page.reload();
  return waitForScreen(page, atMenu, 'the main menu');
}

async function layout(page) {
  return page.evaluate(() => {
    const box = document.getElementById('screen').getBoundingClientRect();
    const controls = document.getElementById('controls').getBoundingClientRect();
    const stats = window.tastopisarz.stats();
    return { box: { x: box.x, y: box.y, width: box.width, height: box.height, bottom: box.bottom, right: box.right },
             controlsBottom: controls.bottom, scrollWidth: document.documentElement.scrollWidth,
             innerWidth, innerHeight, ratio: devicePixelRatio, canvas: stats.canvas, picture: stats.picture };
  });
}

// The picture as large as the room allows with square dots, drawn pixel for pixel; below 720
// device pixels of room the 720 x 400 dots shrunk to fit.
for (const { name, viewport, scale = 1, mobile = false, scaled } of [
  { name: 'a phone', viewport: { width: 390, height: 844 }, scale: 3, mobile: true, scaled: true },
  { name: 'a small laptop', viewport: { width: 1024, height: 600 }, scaled: true },
  { name: 'a laptop', viewport: { width: 1366, height: 768 }, scaled: true },
  { name: 'a desktop', viewport: { width: 1920, height: 1080 }, scaled: true },
  { name: 'a narrow phone of few pixels', viewport: { width: 360, height: 640 }, scaled: false },
]) {
  test(`${name} (${viewport.width} x ${viewport.height}): the whole screen shows, as large as fits`, async () => {
    const context = await site.browser.newContext({ viewport, deviceScaleFactor: scale, isMobile: mobile,
                                                    hasTouch: mobile });
    const page = await visit(context);
    await toTheMenu(page);
    const { box, controlsBottom, scrollWidth, innerWidth, innerHeight, ratio, canvas, picture } = await layout(page);
    assert.ok(box.x >= 0 && box.y >= 0 && box.right <= innerWidth + 0.01 && controlsBottom <= innerHeight + 0.01,
              JSON.stringify({ box, controlsBottom, innerWidth, innerHeight }));
    assert.ok(scrollWidth <= innerWidth, `no sideways scrolling: ${scrollWidth} > ${innerWidth}`);
    if (scaled) {
      // One canvas pixel to a device pixel, from a device pixel's edge.
      assert.equal(canvas.width, Math.round(box.width * ratio));
      assert.equal(canvas.height, Math.round(box.height * ratio));
      assert.equal(box.x * ratio % 1, 0);
      assert.equal(box.y * ratio % 1, 0);
      // As large as fits: the canvas takes the page's width and the height above the controls
      // (or what the picture needs at that width), and the picture fills its width or its
      // height, with square dots.
      assert.equal(canvas.width, Math.floor(innerWidth * ratio));
      assert.ok(controlsBottom + 10 >= innerHeight - 1 || canvas.height >= Math.ceil(canvas.width * kHeight / kWidth),
                JSON.stringify({ canvas, controlsBottom, innerHeight }));
      assert.ok(picture.width >= canvas.width - 1 || picture.height >= canvas.height - 1,
                JSON.stringify({ canvas, picture }));
      assert.ok(Math.abs(picture.width / picture.height - kWidth / kHeight) < 0.01, JSON.stringify(picture));
      assert.ok(picture.width > kWidth, 'larger than the dots');
    } else {
      assert.deepEqual([canvas.width, canvas.height], [kWidth, kHeight]);
      assert.ok(box.width <= innerWidth && box.width >= innerWidth - 1, JSON.stringify(box));
    }
    assert.deepEqual(page.problems, []);
    await context.close();
  });
}

// The first picture goes onto the canvas as the canvas starts, black, and leaves out what is
// black anyway: every character of the screen shows in it, and every blank cell is black
// (but those of the cursor's row, where the underline blinks).
test('the first picture shows every character of the screen and nothing where it is blank', async () => {
  const context = await site.browser.newContext({ viewport: { width: 1366, height: 768 } });
  await context.addInitScript(() => {
    // The first frame is counted when its last pixels are on the canvas: no more of them come
    // in the same turn of the page's thread (all that the program draws at once).
    let turn = 0, turnOpen = false, lastPutTurn = -1;
    const putsByTurn = [];
    const put = CanvasRenderingContext2D.prototype.putImageData;
    CanvasRenderingContext2D.prototype.putImageData = function (...args) {
      if (!turnOpen) {
        turnOpen = true;
        putsByTurn[++turn] = 0;
        queueMicrotask(() => { turnOpen = false; });
      }
      if (!('firstFrameEndedItsTurn' in window) && window.tastopisarz &&
          window.tastopisarz.stats().navigationToFirstFrameMs !== null) {
        window.firstFrameEndedItsTurn = lastPutTurn !== turn;
        window.putsOfTheFirstFrame = () => putsByTurn[lastPutTurn];
      }
      if (!('firstFrameEndedItsTurn' in window)) lastPutTurn = turn;
      ++putsByTurn[turn];
      return put.apply(this, args);
    };
    const timer = setInterval(() => {
      if (!window.tastopisarz || window.tastopisarz.stats().navigationToFirstFrameMs === null) return;
      clearInterval(timer);
      const canvas = document.getElementById('screen');
      window.firstPicture = {
        pixels: canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data,
        width: canvas.width, text: window.tastopisarz.screenText(), at: window.tastopisarz.stats().picture,
      };
    }, 0);
  });
  const page = await visit(context);
  await page.waitForFunction(() => window.firstPicture);
  const cells = await page.evaluate(() => {
    const { pixels, width, text, at } = window.firstPicture;
    // The pixels lit inside each cell (a pixel off its edges, which mix with the neighbours).
    return text.split('\n').slice(0, 25).map((line, row) => [...line.padEnd(80)].map((ch, column) => {
      let lit = 0;
      const [left, right] = [column, column + 1].map(c => at.x + Math.round(at.width * c / 80));
      const [top, bottom] = [row, row + 1].map(r => at.y + Math.round(at.height * r / 25));
      for (let y = top + 1; y < bottom - 1; ++y)
        for (let x = left + 1; x < right - 1; ++x) lit += pixels[(y * width + x) * 4 + 1] > 0 ? 1 : 0;
      return { ch, lit };
    }));
  });
  const cursorRow = cells.findIndex(line => line.map(cell => cell.ch).join('').includes('Twoj wybor'));
  const written = cells.flat().filter(cell => cell.ch !== ' ');
  assert.ok(written.length > 100, 'the first-run question');
  assert.deepEqual(written.filter(cell => cell.lit === 0), [], 'every character shows');
  assert.deepEqual(cells.filter((_, row) => row !== cursorRow).flat().filter(cell => cell.ch === ' ' && cell.lit > 0), [],
                   'the blank cells are black');
  // The cursor's next blink puts its cell: the first frame's turn is over by then.
  await page.waitForFunction(() => 'firstFrameEndedItsTurn' in window);
  const { ended, puts } = await page.evaluate(() => ({ ended: window.firstFrameEndedItsTurn, puts: window.putsOfTheFirstFrame() }));
  assert.ok(puts > 1, `the first-run question's lines come in ${puts} pieces`);
  assert.ok(ended, 'the first frame is counted at its last piece');
  assert.deepEqual(page.problems, []);
  await context.close();
});

// The controls' contents are laid out only after the first frame, in a box that keeps their
// place: the canvas the first frame went onto is the one the page keeps.
for (const viewport of [{ width: 1366, height: 768 }, { width: 1024, height: 600 }]) {
  test(`the controls come after the first frame and the canvas stays where it was (${viewport.width} x ${viewport.height})`, async () => {
    const context = await site.browser.newContext({ viewport });
    await context.addInitScript(() => {
      const put = CanvasRenderingContext2D.prototype.putImageData;
      CanvasRenderingContext2D.prototype.putImageData = function (...args) {
        if (!window.atFirstPut) {
          const canvas = document.getElementById('screen');
          const box = canvas.getBoundingClientRect();
          window.atFirstPut = { box: [box.x, box.y, box.width, box.height], size: [canvas.width, canvas.height],
                                labelsShown: document.querySelector('#controls label').checkVisibility() };
        }
        return put.apply(this, args);
      };
    });
    const page = await visit(context);
    await toTheMenu(page);
    const now = await page.evaluate(() => {
      const canvas = document.getElementById('screen');
      const box = canvas.getBoundingClientRect();
      return { box: [box.x, box.y, box.width, box.height], size: [canvas.width, canvas.height] };
    });
    const first = await page.evaluate(() => window.atFirstPut);
    assert.equal(first.labelsShown, false, 'the labels wait for the first frame');
    assert.deepEqual([first.box, first.size], [now.box, now.size]);
    assert.ok(await page.isVisible('text=Pomiń pokaz wstępny'));
    assert.ok(await page.isVisible('text=Polskie litery prawym Altem'));
    assert.deepEqual(page.problems, []);
    await context.close();
  });
}

// A program that never starts has no first frame: why it did not is said beside the screen.
for (const file of ['tastopisarz.wasm', 'tastopisarz.data']) {
  test(`${file} that the page cannot have is reported beside the screen`, async () => {
    const context = await site.browser.newContext();
    await context.route(`**/${file}`, route => route.fulfill({ status: 404, body: 'not found' }));
    const page = await visit(context);
    await page.waitForFunction(() => window.tastopisarz.stats().state === 'failed');
    assert.ok(await page.isVisible('#failure'));
    assert.equal(await page.textContent('#failure'), `Nie można uruchomić programu: ${file}: 404`);
    await context.close();
  });
}

test('a new size of the window draws the picture anew at that size, the menu as it was', async () => {
  const context = await site.browser.newContext({ viewport: { width: 1920, height: 1080 } });
  const page = await visit(context);
  const menu = await toTheMenu(page);
  const big = (await layout(page)).picture;
  await page.setViewportSize({ width: 1024, height: 600 });
  await page.waitForFunction(() => window.tastopisarz.stats().picture.width < 1800);
  const small = (await layout(page)).picture;
  assert.ok(small.width < big.width && small.width > kWidth, JSON.stringify({ big, small }));
  // The canvas holds the picture again, drawn after the change: a pixel of the hint bar
  // (row 25, column 41) is not black.
  const lit = await page.evaluate(({ x, y }) => {
    const canvas = document.getElementById('screen');
    return [...canvas.getContext('2d').getImageData(x, y, 1, 1).data.slice(0, 3)].some(v => v > 0);
  }, { x: small.x + Math.floor(small.width * 364 / kWidth), y: small.y + Math.floor(small.height * 392 / kHeight) });
  assert.ok(lit, 'the picture is drawn at the new size');
  await press(page, 'ArrowDown');
  await shows(page, 'Lekcja 1');
  assert.ok((await page.evaluate(() => window.tastopisarz.screenText())).startsWith(menu.split('\n')[0]));
  await context.close();
});

test('the Postępy panel opened below a screen that fills the window can be scrolled to, and the screen still fits', async () => {
  const context = await site.browser.newContext({ viewport: { width: 1366, height: 768 } });
  const page = await visit(context);
  await toTheMenu(page);
  await page.click('#postepy-button');
  await page.waitForSelector('#postepy p', { timeout: 20000 });
  const panel = () => page.evaluate(() => {
    const box = document.getElementById('postepy').getBoundingClientRect();
    return { top: box.top, bottom: box.bottom, innerHeight };
  });
  assert.ok((await panel()).top >= 700, 'the panel opens below the screen');
  // The wheel, as a learner reaches for it: the whole panel (a short one, with no run yet)
  // comes into the window.
  await page.mouse.move(683, 300);
  await page.mouse.wheel(0, 600);
  await page.waitForFunction(() => document.getElementById('postepy').getBoundingClientRect().bottom <= innerHeight,
                             null, { timeout: 5000 }).catch(() => {});
  const seen = await panel();
  assert.ok(seen.top < seen.innerHeight && seen.bottom <= seen.innerHeight, JSON.stringify(seen));
  // A scroll bar that takes room makes the screen narrower, never wider than the page.
  await page.waitForTimeout(300);
  const { box, scrollWidth } = await layout(page);
  assert.ok(box.right <= scrollWidth && scrollWidth <= 1366, JSON.stringify({ box, scrollWidth }));
  await page.click('#postepy-button');
  assert.equal(await page.evaluate(() => scrollY), 0, 'closed, the page is back at its top');
  assert.deepEqual(page.problems, []);
  await context.close();
});

test('a touch screen alone is told that the course needs a keyboard; a desktop is not', async () => {
  const phone = await site.browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3,
                                                isMobile: true, hasTouch: true });
  const page = await visit(phone);
  await shows(page, 'Twoj wybor (<Esc>,<Del>):');
  const note = page.locator('#keyboard-note');
  assert.ok(await note.isVisible());
  assert.match((await note.textContent()).replace(/\s+/g, ' '), /Ten kurs wymaga fizycznej klawiatury/);
  // A keyboard attached after all: its first key takes the note away.
  await press(page, 'Delete');
  assert.ok(!(await note.isVisible()));
  await phone.close();

  const desktop = await site.browser.newContext();
  const other = await visit(desktop);
  await shows(other, 'Twoj wybor (<Esc>,<Del>):');
  assert.ok(!(await other.locator('#keyboard-note').isVisible()));
  await desktop.close();
});

test('after one visit the page loads and runs without a network, up to the menu and into a lesson', async () => {
  const context = await site.browser.newContext();
  const page = await visit(context);
  await toTheMenu(page);
  await page.waitForFunction(() => window.tastopisarz.stats().offlineReady === true);
  await context.setOffline(true);
  // Nothing from the network now: the page can reach its server no longer.
  assert.equal(await page.evaluate(url => fetch(url + 'index.html').then(() => 'fetched', () => 'refused'),
                                   site.url + 'x/'), 'refused');
  await page.reload();
  await waitForScreen(page, atMenu, 'the main menu without a network');
  await press(page, 'ArrowDown');
  await press(page, 'Enter');
  await shows(page, 'Lekcja 1');
  assert.deepEqual(page.problems, []);
  await context.close();
});

test('the page is an app chromium can install: a manifest with icons it takes, a service worker', async () => {
  // Installing needs a browser profile of its own (not an incognito context).
  const profile = mkdtempSync(join(tmpdir(), 'tasto-profile-'));
  const context = await chromium.launchPersistentContext(profile, { executablePath: chromiumPath(), headless: true,
                                                                    args: kChromiumArgs });
  try {
    const page = await context.newPage();
    await page.goto(site.url);
    await page.waitForFunction(() => window.tastopisarz.stats().offlineReady === true);
    const cdp = await context.newCDPSession(page);
    assert.deepEqual((await cdp.send('Page.getInstallabilityErrors')).installabilityErrors, []);
    const manifest = JSON.parse((await cdp.send('Page.getAppManifest')).data);
    assert.equal(manifest.name, 'Tastopisarz');
    for (const icon of manifest.icons) {
      const size = await page.evaluate(src => new Promise((resolve, reject) => {
        const image = new Image();
        image.onload = () => resolve(`${image.naturalWidth}x${image.naturalHeight}`);
        image.onerror = () => reject(new Error('cannot decode ' + src));
        image.src = src;
      }), icon.src);
      assert.equal(size, icon.sizes);
    }
  } finally {
    await context.close();
    rmSync(profile, { recursive: true, force: true });
  }
});
