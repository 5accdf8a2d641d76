// Debian's chromium (found on PATH, or named by TASTO_CHROMIUM) driven by playwright-core;
// nothing is downloaded. Playwright passes --no-sandbox itself.
import { execFileSync } from 'node:child_process';
import { chromium } from 'playwright-core';

export function chromiumPath() {
  if (process.env.TASTO_CHROMIUM) return process.env.TASTO_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch { /* next */ }
  }
  throw new Error('chromium is not on PATH (scripts/deps.sh installs it)');
}

// The closed network of a test machine refuses chromium's own connections; these flags
// keep it from trying.
export const kChromiumArgs = ['--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
  '--autoplay-policy=no-user-gesture-required'];

export function launch() {
  return chromium.launch({ executablePath: chromiumPath(), headless: true, args: kChromiumArgs });
}
