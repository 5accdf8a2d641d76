// The page served by the class server (tastopisarz-serwer from the native build, on a free
// loopback port) in Debian's chromium: a learner joins a class in the "Klasa" panel, types a
// lesson, and the teacher's view shows the run; offline, another run waits in the page's queue
// and, after the reconnect, reaches the server once. Needs build-web/ and build/tastopisarz-serwer.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launch } from './browser.mjs';
import { kBuildFolder, row, shows, waitForScreen, press, typeDrill, drillOf, answerFirstRun,
         atMenu, setCheckBox } from './tasto_page.mjs';

const kServer = process.env.TASTO_SERVER ||
  join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'build', 'tastopisarz-serwer');
const kPassword = 'haslo-nauczyciela';
const present = existsSync(kServer);

let folder, server, browser, base;
before(async () => {
  if (!present) return;
  folder = mkdtempSync(join(tmpdir(), 'tasto-klasa-'));
  const data = join(folder, 'dane');
  const added = spawnSync(kServer, ['--data', data, 'dodaj-nauczyciela', 'Ala'],
                          { input: `${kPassword}\n${kPassword}\n` });
  assert.equal(added.status, 0, String(added.stderr));
  server = spawn(kServer, ['--listen', '127.0.0.1:0', '--page', kBuildFolder, '--data', data],
                 { stdio: ['ignore', 'pipe', 'inherit'] });
  const line = await new Promise(resolve => server.stdout.once('data', chunk => resolve(String(chunk))));
  base = `http://127.0.0.1:${line.match(/127\.0\.0\.1:(\d+)/)[1]}/`;
  browser = await launch();
});
after(async () => {
  if (!present) return;
  await browser.close();
  server.kill('SIGTERM');
  rmSync(folder, { recursive: true, force: true });
});

// The teacher's session cookie and a new class.
async function teacherWithClass() {
  const login = await fetch(base + 'api/nauczyciel/logowanie', {
    method: 'POST', headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ name: 'Ala', password: kPassword }),
  });
  assert.equal(login.status, 200);
  const cookie = login.headers.get('set-cookie').split(';')[0];
  const made = await fetch(base + 'api/klasy', {
    method: 'POST', headers: { 'Content-Type': 'application/json', Cookie: cookie },
    body: JSON.stringify({ name: '2b' }),
  });
  return { cookie, klass: await made.json() };
}

async function typeLesson23(page) {
  const drillScreen = await waitForScreen(page, text => row(text, 18).startsWith('↑'), 'the drill');
  return typeDrill(page, drillOf(drillScreen));
}

test('a learner joins in the Klasa panel, types a lesson, and the teacher sees it; a run typed offline arrives once',
  { skip: !present && 'no build/tastopisarz-serwer' }, async () => {
    const { cookie, klass } = await teacherWithClass();
    const context = await browser.newContext();
    const page = await context.newPage();
    const problems = [];
    page.on('pageerror', error => problems.push(error.message));
    await page.goto(base);
    await answerFirstRun(page);
    await setCheckBox(page, '#skip-intro');
    await page.reload();
    await waitForScreen(page, atMenu, 'the main menu');

    await page.click('#klasa-button');
    await page.fill('#klasa-dolacz input[name=code]', klass.code.toLowerCase());
    await page.fill('#klasa-dolacz input[name=name]', 'Michał');
    await page.fill('#klasa-dolacz input[name=pin]', '2468');
    await page.click('#klasa-dolacz button');
    await page.waitForSelector('#klasa-kolejka', { timeout: 10000 }).catch(async e => {
      throw new Error(e.message + await page.innerHTML('#klasa') + problems.join());
    });
    await page.click('#klasa-button');  // closed: the keys go to the program again
    await page.focus('#screen');

    await press(page, 'ArrowRight');
    await press(page, 'ArrowDown');
    await press(page, 'ArrowDown');
    await press(page, 'Enter');
    await shows(page, 'Lekcja 23');
    await press(page, 'Space');
    const result = await typeLesson23(page);
    const speed = Number(result.match(/(\d+) WPM/)[1]);
    await page.waitForFunction(() => window.tastoKlasa.state().sent === 1 && window.tastoKlasa.state().queued === 0,
                               null, { timeout: 15000 });

    const view = await (await fetch(`${base}nauczyciel/klasa/${klass.id}`, { headers: { Cookie: cookie } })).text();
    assert.match(view, /Michał/);
    assert.ok(view.includes(`<br>${speed}</td>`), 'the matrix holds the run\'s speed');
    const learners = await (await fetch(`${base}api/klasy/${klass.id}/uczniowie`, { headers: { Cookie: cookie } })).json();
    const runsOf = async () => (await (await fetch(
      `${base}api/klasy/${klass.id}/uczniowie/${learners.learners[0].id}/przebiegi`,
      { headers: { Cookie: cookie } })).json()).runs;
    assert.deepEqual((await runsOf()).map(r => r.lesson), [23]);

    // Offline: the next run waits in the queue; back online, it is sent, and only once.
    await context.setOffline(true);
    await press(page, 'Space');  // the lesson again
    if ((await waitForScreen(page, t => t.includes('Lekcja 23') || row(t, 18).startsWith('↑'), 'the lesson'))
          .includes('Lekcja 23'))
      await press(page, 'Space');
    await typeLesson23(page);
    await page.waitForFunction(() => window.tastoKlasa.state().queued === 1, null, { timeout: 15000 });
    await page.evaluate(() => window.tastoKlasa.send());  // tried while offline: stays queued
    await page.waitForTimeout(300);
    assert.equal(await page.evaluate(() => window.tastoKlasa.state().queued), 1);
    await context.setOffline(false);
    await page.waitForFunction(() => window.tastoKlasa.state().queued === 0, null, { timeout: 20000 });
    await page.evaluate(() => window.tastoKlasa.send());
    const runs = await runsOf();
    assert.equal(runs.length, 2);
    assert.equal(new Set(runs.map(r => r.uid)).size, 2);

    // The panel shows the learner's runs as the server holds them.
    await page.click('#klasa-button');
    await page.waitForSelector('#klasa-przebiegi tr[data-uid]', { timeout: 10000 });
    assert.equal(await page.locator('#klasa-przebiegi tr[data-uid]').count(), 2);
    assert.deepEqual(problems, []);
    await context.close();
  });
