// Shared pieces of the browser tests: the page server, headless Chromium with software WebGL2,
// console capture, touches through the browser's input protocol, and PNG decoding in the page.
import { spawn, execFileSync } from 'node:child_process';
import { createRequire } from 'node:module';
import path from 'node:path';
import fs from 'node:fs';
import { fileURLToPath } from 'node:url';

export const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const require = createRequire(path.join(repo, 'build/web-node/'));
const { chromium } = require('playwright-core');

/** Generous: software rendering on a loaded CI machine. */
export const LONG = 180_000;

/** Starts scripts/serve-web on a free loopback port (for `dir`, default build/web); resolves to { url, stop }. */
export async function serve(dir) {
  const child = spawn(path.join(repo, 'scripts/serve-web'), ['--port', '0', ...(dir ? ['--dir', dir] : [])], {
    env: { ...process.env, PELMORA_SERVE_QUIET: '1' },
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  const url = await new Promise((resolve, reject) => {
    let text = '';
    child.stdout.on('data', (chunk) => {
      text += chunk;
      const m = /(http:\/\/127\.0\.0\.1:\d+\/)/.exec(text);
      if (m) resolve(m[1]);
    });
    child.on('exit', (code) => reject(new Error(`serve-web exited with ${code} before serving`)));
  });
  const stop = () => new Promise((resolve) => {
    if (child.exitCode !== null || child.signalCode !== null) return resolve();
    child.once('exit', () => resolve());
    child.kill();
  });
  return { url, stop };
}

/** The chromium on PATH (Debian's); nothing downloads a browser. */
export function chromiumPath() {
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim();
    } catch {}
  }
  throw new Error('chromium is not on PATH (scripts/install-deps --web installs it)');
}

export async function launch(extraArgs = []) {
  return chromium.launch({
    executablePath: chromiumPath(),
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist', ...extraArgs],
    // An autoplay policy of the caller's replaces the driver's own, which lets sound start unasked.
    ignoreDefaultArgs: extraArgs.some((a) => a.startsWith('--autoplay-policy='))
      ? ['--autoplay-policy=no-user-gesture-required'] : [],
  });
}

/** A browser with a profile on disk in `dir` (not incognito, as installing needs); resolves to its one context. */
export async function launchPersistent(dir, options = {}) {
  return chromium.launchPersistentContext(dir, {
    executablePath: chromiumPath(),
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist'],
    viewport: { width: 405, height: 720 },
    hasTouch: true,
    ...options,
  });
}

/**
 * A fresh context (empty localStorage) and page with touch, recording console lines.
 * page.problems() lists console errors and uncaught page errors.
 */
export async function openPage(browser, options = {}) {
  const context = await browser.newContext({
    viewport: options.viewport ?? { width: 405, height: 720 },
    deviceScaleFactor: options.deviceScaleFactor ?? 1,
    hasTouch: true,
    isMobile: false,
  });
  const page = await context.newPage();
  const consoleLines = [];
  const problems = [];
  page.on('console', (m) => {
    consoleLines.push({ type: m.type(), text: m.text() });
    // Chromium asks for /favicon.ico on pages without an icon (the seeding pages); not the game's.
    if (m.type() === 'error' && !(m.location().url ?? '').endsWith('/favicon.ico')) problems.push(m.text());
  });
  page.on('pageerror', (e) => problems.push(String(e)));
  page.consoleLines = consoleLines;
  page.problems = () => problems.slice();
  page.cdp = await context.newCDPSession(page);
  return { context, page };
}

/** Loads `url` and waits until the game drew its first frame (or failed). */
export async function start(page, url) {
  await page.goto(url);
  await page.waitForFunction(() => window.pelmoraTest && (pelmoraTest.ready || pelmoraTest.failure), null, {
    timeout: LONG,
  });
  const failure = await page.evaluate(() => pelmoraTest.failure);
  if (failure) throw new Error(`the page failed: ${failure}`);
}

/** Touch-screen input through the browser's input protocol (CDP Input.dispatchTouchEvent). */
export async function touch(page, type, points) {
  await page.cdp.send('Input.dispatchTouchEvent', {
    type,
    touchPoints: points.map((p) => ({ x: p.x, y: p.y, id: p.id ?? 0, radiusX: 4, radiusY: 4, force: 1 })),
  });
}

export async function waitFor(page, fn, arg) {
  return page.waitForFunction(fn, arg, { timeout: LONG, polling: 50 });
}

/** Like waitFor, for a predicate that must await (waitForFunction takes a pending promise for true). */
export async function waitForAsync(page, fn, arg) {
  const until = Date.now() + LONG;
  for (;;) {
    if (await page.evaluate(fn, arg)) return;
    if (Date.now() > until) throw new Error(`waitForAsync: timed out on ${fn}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

/** The next drawn frame as a PNG (bytes), read back before the browser shows it. */
export async function captureFrame(page) {
  await page.evaluate(() => pelmoraTest.requestCapture());
  await waitFor(page, () => pelmoraTest.capture !== null);
  return Buffer.from(await page.evaluate(() => Array.from(pelmoraTest.capture)));
}

/** Decodes PNGs in the page (the browser's own decoder); resolves to { width, height, rgba[] } each. */
export async function decodePngs(page, pngs) {
  return page.evaluate(async (list) => {
    const out = [];
    for (const b64 of list) {
      const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
      const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }), {
        colorSpaceConversion: 'none',
        premultiplyAlpha: 'none',
      });
      const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
      const g = canvas.getContext('2d', { colorSpace: 'srgb' });
      g.drawImage(bitmap, 0, 0);
      const data = g.getImageData(0, 0, bitmap.width, bitmap.height).data;
      out.push({ width: bitmap.width, height: bitmap.height, rgba: Array.from(data) });
    }
    return out;
  }, pngs.map((p) => p.toString('base64')));
}

/** The native build's pelmora (release preferred), for comparisons with the desktop. */
export function nativePelmora() {
  for (const preset of ['release', 'debug']) {
    const file = path.join(repo, 'build', preset, 'pelmora');
    if (fs.existsSync(file)) return file;
  }
  throw new Error('no native build/release/pelmora or build/debug/pelmora; run `make build` first');
}
