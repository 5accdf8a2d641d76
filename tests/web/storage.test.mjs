// The page's files in the browser's storage: what the program saves in its folder is kept
// in IndexedDB for the next visit; a stored file that cannot be used is a broken file; a
// browser that keeps nothing, or refuses a save, is met as the program meets a disk.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { start, screen, stats, shows, waitForScreen, press, answerFirstRun, atMenu } from './tasto_page.mjs';

let site;
before(async () => { site = await start(); });
after(async () => { await site.close(); });

// The records of the store as { NAME: { mode, size, text } } (text: the bytes as Latin-1).
async function storedFiles(page) {
  return page.evaluate(() => new Promise((resolve, reject) => {
    const request = indexedDB.open('/store', 21);
    request.onerror = () => reject(request.error);
    request.onsuccess = () => {
      const db = request.result;
      const objects = db.transaction('FILE_DATA', 'readonly').objectStore('FILE_DATA');
      const keys = objects.getAllKeys(), values = objects.getAll();
      values.onsuccess = () => {
        const files = {};
        keys.result.forEach((key, i) => {
          const value = values.result[i];
          const bytes = value.contents instanceof Uint8Array ? value.contents : null;
          files[key.replace('/store/', '')] = { mode: value.mode, size: bytes ? bytes.length : null,
                                                text: bytes ? String.fromCharCode(...bytes.slice(0, 2000)) : null };
        });
        db.close();
        resolve(files);
      };
    };
  }));
}

// Puts a record into the page's store as an earlier visit (or anything else) left it, before
// the program has run: from a page of the same address that is not the program.
async function plant(context, name, record) {
  const page = await context.newPage();
  await page.goto(site.url + 'nothing-here');
  await page.evaluate(({ name, record }) => new Promise((resolve, reject) => {
    const request = indexedDB.open('/store', 21);
    request.onupgradeneeded = () =>
      request.result.createObjectStore('FILE_DATA').createIndex('timestamp', 'timestamp', { unique: false });
    request.onerror = () => reject(request.error);
    request.onsuccess = () => {
      const db = request.result;
      const transaction = db.transaction('FILE_DATA', 'readwrite');
      const value = { timestamp: new Date(), mode: record.mode };
      if (record.size !== undefined) value.contents = new Uint8Array(record.size).fill(0x3b);  // ";"
      if (record.contents !== undefined) value.contents = record.contents;
      transaction.objectStore('FILE_DATA').put(value, '/store/' + name);
      transaction.oncomplete = () => { db.close(); resolve(); };
      transaction.onabort = () => reject(transaction.error);
    };
  }), { name, record });
  await page.close();
}

async function visit(context) {
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', error => problems.push(error.message));
  await page.goto(site.url);
  page.problems = problems;
  return page;
}

const kFile = 0o100644, kFolder = 0o40777;
const atIntroduction = text => text.includes('Witaj w Tastopisarzu');

test('the first-run answer is stored as TAST.CFG, a file record as earlier versions of the page kept it', async () => {
  const context = await site.browser.newContext();
  const page = await visit(context);
  await answerFirstRun(page);
  await page.waitForFunction(() => window.tastopisarz.stats().saves >= 1);
  let files = await storedFiles(page);
  assert.deepEqual(Object.keys(files), ['TAST.CFG']);
  assert.equal(files['TAST.CFG'].mode & 0o170000, 0o100000);
  assert.match(files['TAST.CFG'].text, /^; \*\*\*\*\* DZWIEK \*\*\*\*\*\r\n/);
  assert.ok(!(await page.isVisible('#nothing-kept')));
  assert.deepEqual(page.problems, []);
  await context.close();
});

// A stored TAST.CFG that cannot be used is refused as a broken file: the recovery prompt
// shows why, Esc leaves the record as it was, Del keeps the refused text as TAST.BAK and
// stores a new TAST.CFG, after which a visit starts as usual.
for (const { what, record, line } of [
  { what: 'a folder', record: { mode: kFolder }, line: 'Przechowany plik TAST.CFG jest nieczytelny' },
  { what: 'a record without bytes', record: { mode: kFile, contents: 'DzwiekBledu=1' },
    line: 'Przechowany plik TAST.CFG jest nieczytelny' },
  { what: 'a file over 64 KiB', record: { mode: kFile, size: 70000 },
    line: 'Przechowany plik TAST.CFG jest za wielki (70000 B)' },
]) {
  test(`a stored TAST.CFG that is ${what} gets the recovery prompt on the screen, not a stop`, async () => {
    const context = await site.browser.newContext();
    await plant(context, 'TAST.CFG', record);
    const page = await visit(context);
    const prompt = await shows(page, 'Twoj wybor (<Esc>,<Del>):');
    assert.ok(prompt.includes(`"${line}"`), prompt);
    assert.ok(prompt.includes('Nie rozumiem co znaczy powyzszy zapis w pliku TAST.CFG.'), prompt);
    await press(page, 'Escape');
    await page.waitForFunction(() => window.tastopisarz.stats().state === 'ended');
    assert.equal((await stats(page)).exitCode, 0);
    const untouched = await storedFiles(page);
    assert.deepEqual(Object.keys(untouched), ['TAST.CFG']);
    assert.equal(untouched['TAST.CFG'].mode, record.mode);

    await page.reload();
    await shows(page, 'Twoj wybor (<Esc>,<Del>):');
    await press(page, 'Delete');
    const after = await waitForScreen(page, text => text.includes('Twoja decyzja') || atIntroduction(text),
                                      'the Polish letters question or the introduction');
    if (after.includes('Twoja decyzja')) await press(page, 'Enter');
    await page.waitForFunction(() => window.tastopisarz.stats().saves >= 2);
    const files = await storedFiles(page);
    assert.deepEqual(Object.keys(files).sort(), ['TAST.BAK', 'TAST.CFG']);
    assert.equal(files['TAST.BAK'].text, line + '\r\n');
    assert.match(files['TAST.CFG'].text, /^; \*\*\*\*\* DZWIEK \*\*\*\*\*\r\n/);

    await page.reload();
    await waitForScreen(page, atIntroduction, 'the introduction of a visit with a good TAST.CFG');
    assert.ok(!(await screen(page)).includes('TAST.CFG'));
    assert.deepEqual(page.problems, []);
    await context.close();
  });
}

// Ways a browser keeps nothing for the page, as scripts run before the page's own.
const kNoStorage = [
  { what: 'without IndexedDB', script: () => { delete window.indexedDB; } },
  { what: 'refusing IndexedDB with a SecurityError',
    script: () => Object.defineProperty(window, 'indexedDB', {
      get() { throw new DOMException('The user denied permission to access the database.', 'SecurityError'); },
    }) },
  { what: 'failing every open',
    script: () => {
      IDBFactory.prototype.open = function () {
        const request = { error: new DOMException('Storage is blocked.', 'UnknownError') };
        setTimeout(() => request.onerror && request.onerror({ preventDefault() {} }), 0);
        return request;
      };
    } },
  { what: 'that cannot make the new store it has begun to make (the page has answered the program by then)',
    script: () => {
      const open = IDBFactory.prototype.open;
      IDBFactory.prototype.open = function (...args) {
        const request = open.apply(this, args);
        // After the page's own handler: the making is undone once it has begun.
        queueMicrotask(() => request.addEventListener('upgradeneeded', () => request.transaction.abort()));
        return request;
      };
    } },
];
for (const { what, script } of kNoStorage) {
  test(`a browser ${what}: the program runs, and the page says once that nothing will be kept`, async () => {
    const context = await site.browser.newContext();
    await context.addInitScript(script);
    const page = await visit(context);
    await page.check('#skip-intro');
    await page.reload();
    await answerFirstRun(page);
    await waitForScreen(page, atMenu, 'the main menu');
    const notes = await page.locator('#nothing-kept:visible').allTextContents();
    assert.equal(notes.length, 1);
    assert.match(notes[0].replace(/\s+/g, ' '), /ustawienia nie zostaną zachowane po zamknięciu strony/);
    // The run goes on as anywhere, and the first-run answer stays for the rest of the visit:
    // "Koniec", then Enter starts the program again, straight at the menu.
    await press(page, 'Escape');
    await press(page, 'Enter');
    await page.waitForFunction(() => window.tastopisarz.stats().state === 'ended');
    await press(page, 'Enter');
    await waitForScreen(page, atMenu, 'the main menu of the second run');
    assert.equal(await page.locator('#nothing-kept:visible').count(), 1);
    assert.equal((await stats(page)).failure, '');
    // A new visit has no TAST.CFG: the first-run question again.
    await page.reload();
    await shows(page, 'Twoj wybor (<Esc>,<Del>):');
    assert.deepEqual(page.problems, []);
    await context.close();
  });
}

test('a save the browser refuses for its quota fails as a save on a full disk, and nothing is stored', async () => {
  const context = await site.browser.newContext();
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Storage.overrideQuotaForOrigin', { origin: site.url.replace(/\/$/, ''), quotaSize: 1 });
  page.problems = [];
  page.on('pageerror', error => page.problems.push(error.message));
  await page.goto(site.url);
  await shows(page, 'Twoj wybor (<Esc>,<Del>):');
  await press(page, 'Delete');
  const after = await waitForScreen(page, text => text.includes('Twoja decyzja') || text.includes('Runtime error'),
                                    'the Polish letters question or the failed save');
  if (after.includes('Twoja decyzja')) await press(page, 'Enter');
  await shows(page, 'Runtime error 101');
  await page.waitForFunction(() => window.tastopisarz.stats().state === 'ended');
  assert.equal((await stats(page)).failure, 'Runtime error 101');
  assert.match(await page.textContent('#ended-message'), /Runtime error 101/);
  assert.deepEqual(await storedFiles(page), {});
  assert.deepEqual(page.problems, []);
  await context.close();
});
