// The browser build in real headless Chromium (software WebGL2): start-up and drawing, touch,
// autoplay, saved progress in localStorage, a corrupt saved record, and pixels against the
// desktop's headless renderer. Run by `make test-web`.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {
  LONG, repo, serve, launch, openPage, start, touch, waitFor, captureFrame, decodePngs, nativePelmora,
} from './harness.mjs';

const RECORD = '/data/settings.json/pelmora_key_01';
const PANEL = { Ready: 0, PlayGame: 1, Fail: 2, Success: 3 };

let server, browser;
before(async () => {
  server = await serve();
  browser = await launch();
});
after(async () => {
  await browser?.close();
  server?.stop();
});

function desktop(args) {
  const data = fs.mkdtempSync(path.join(os.tmpdir(), 'pelmora-web-test-'));
  try {
    return execFileSync(nativePelmora(), args, {
      // English, as the test browser is (the game picks its language from the device's).
      env: { ...process.env, PELMORA_DATA_DIR: data, SDL_VIDEODRIVER: 'offscreen', LP_NUM_THREADS: '0',
             LANG: 'en_US.UTF-8', LC_ALL: '', LC_MESSAGES: '', LANGUAGE: '' },
      stdio: ['ignore', 'pipe', 'pipe'],
    }).toString();
  } finally {
    fs.rmSync(data, { recursive: true, force: true });
  }
}

const levelLines = (lines) => lines.filter((l) => /^level \d+: /.test(l));

test('the page starts WebGL2 and draws the game, with nothing reaching the console as an error', { timeout: LONG }, async () => {
  const { context, page } = await openPage(browser);
  try {
    await start(page, server.url + '?data=scratch');
    const png = await captureFrame(page);
    const [frame] = await decodePngs(page, [png]);
    assert.equal(frame.width, 405);
    assert.equal(frame.height, 720);
    // Not a cleared screen: many colours, and most pixels differ from the top-left corner's.
    const colours = new Set();
    let differing = 0;
    const corner = frame.rgba.slice(0, 3).join();
    for (let i = 0; i < frame.rgba.length; i += 4) {
      const c = frame.rgba.slice(i, i + 3).join();
      colours.add(c);
      if (c !== corner) ++differing;
    }
    assert.ok(colours.size > 200, `only ${colours.size} colours drawn`);
    assert.ok(differing > frame.width * frame.height * 0.3, `only ${differing} pixels differ from the corner`);
    assert.equal(await page.evaluate(() => pelmoraTest.panel()), PANEL.Ready);
    // The analytics warning names the web platform, once.
    const analytics = page.consoleLines.filter((l) => l.text.includes('Analytics:'));
    assert.equal(analytics.length, 1);
    assert.match(analytics[0].text, /platform WebGL/);
    if (process.env.PELMORA_UPDATE_DOCS === '1') await page.screenshot({ path: path.join(repo, 'docs/web-play.png') });
    assert.deepEqual(page.problems(), []);
  } finally {
    await context.close();
  }
});

test('without WebGL2 the page says so and loads nothing more', { timeout: LONG }, async () => {
  const noGl = await launch(['--disable-webgl']);
  try {
    const { page } = await openPage(noGl);
    const requested = [];
    page.on('request', (r) => requested.push(new URL(r.url()).pathname));
    await page.goto(server.url);
    await waitFor(page, () => window.pelmoraTest && pelmoraTest.failure !== null);
    assert.match(await page.textContent('#message'), /needs WebGL2/);
    assert.ok(await page.isVisible('#message'));
    assert.ok(!requested.some((p) => /pelmora\.([0-9a-f]+\.)?(js|wasm|data)$/.test(p)), requested.join(', '));
  } finally {
    await noGl.close();
  }
});

test('a bad URL option is a clear message naming it', { timeout: LONG }, async () => {
  const { context, page } = await openPage(browser);
  try {
    await page.goto(server.url + '?autoplay=lots');
    await waitFor(page, () => window.pelmoraTest && pelmoraTest.failure !== null);
    assert.equal(await page.textContent('#message'),
      "The game cannot start: ?autoplay= wants a whole number from 1 to 100000, got 'lots'");
    assert.equal(page.problems().length, 1);
  } finally {
    await context.close();
  }
});

test('a touch on the start area starts the run; holding dives the swimmer, letting go lifts it', { timeout: LONG }, async () => {
  const { context, page } = await openPage(browser);
  try {
    await start(page, server.url + '?data=scratch');
    const at = { x: 200, y: 520, id: 1 };
    await touch(page, 'touchStart', [at]);
    await touch(page, 'touchEnd', []);
    await waitFor(page, (p) => pelmoraTest.panel() === p, PANEL.PlayGame);

    // In the water (it jumps in from above), floating at the surface.
    await waitFor(page, () => pelmoraTest.swimmerDepth() < 0.5);
    await waitFor(page, () => {
      const d = pelmoraTest.swimmerDepth();
      const was = window.__lastDepth;
      window.__lastDepth = d;
      return was !== undefined && Math.abs(d - was) < 1e-3 && d > -0.5;
    });
    const surface = await page.evaluate(() => pelmoraTest.swimmerDepth());

    await touch(page, 'touchStart', [at]);
    await waitFor(page, (s) => pelmoraTest.swimmerDepth() < s - 0.4, surface);
    await touch(page, 'touchEnd', []);
    const deepest = await page.evaluate(() => pelmoraTest.swimmerDepth());
    await waitFor(page, (d) => pelmoraTest.swimmerDepth() > d + 0.3, deepest);
    assert.equal(await page.evaluate(() => pelmoraTest.panel()), PANEL.PlayGame, 'still swimming');
    assert.deepEqual(page.problems(), []);
  } finally {
    await context.close();
  }
});

test('keys change the level and the mouse starts the run; the canvas follows size and pixel density', { timeout: LONG }, async () => {
  // A tablet: a phone held sideways gets the upright screen instead (phone.test.mjs).
  const { context, page } = await openPage(browser, { viewport: { width: 540, height: 900 }, deviceScaleFactor: 2 });
  try {
    await start(page, server.url + '?data=scratch');
    const size = () => page.evaluate(() => [canvas.width, canvas.height, pelmoraTest.frames()]);
    assert.deepEqual((await size()).slice(0, 2), [1080, 1800]);

    await page.keyboard.press('PageUp');
    await waitFor(page, () => pelmoraTest.level() === 1);
    await page.keyboard.press('PageDown');
    await waitFor(page, () => pelmoraTest.level() === 0);

    // A rotation to landscape: the drawing buffer and the next frame take the new size.
    await page.setViewportSize({ width: 900, height: 540 });
    await waitFor(page, () => canvas.width === 1800 && canvas.height === 1080);
    const [frame] = await decodePngs(page, [await captureFrame(page)]);
    assert.deepEqual([frame.width, frame.height], [1800, 1080]);

    await page.mouse.click(450, 360);
    await waitFor(page, (p) => pelmoraTest.panel() === p, PANEL.PlayGame);
    assert.deepEqual(page.problems(), []);
  } finally {
    await context.close();
  }
});

test('?autoplay=3 wins three levels with the desktop bot\'s lines, and a reload starts at level 3', { timeout: LONG }, async () => {
  const { context, page } = await openPage(browser);
  try {
    await start(page, server.url + '?autoplay=3&speed=16');
    await waitFor(page, () => pelmoraTest.lines.some((l) => l.startsWith('autoplay ')));
    const lines = await page.evaluate(() => pelmoraTest.lines);
    assert.equal(lines.at(-1).split(':')[0], 'autoplay won', lines.join('\n'));
    const expected = levelLines(desktop(['--headless', '--autoplay', '--levels', '3', '--no-render']).split('\n'));
    assert.equal(expected.length, 3);
    assert.deepEqual(levelLines(lines), expected);
    // Printed to the console and kept in the hidden status element.
    assert.ok(page.consoleLines.some((l) => l.text === expected[2]));
    assert.ok((await page.textContent('#status')).includes(expected[0]));

    await start(page, server.url);
    assert.equal(await page.evaluate(() => pelmoraTest.level()), 3);
    assert.equal(await page.evaluate(() => pelmoraTest.panel()), PANEL.Ready);
    const stored = JSON.parse(await page.evaluate((k) => localStorage.getItem(k), RECORD));
    assert.equal(JSON.parse(stored.string).level, 3);
    assert.deepEqual(page.problems(), []);
  } finally {
    await context.close();
  }
});

test('?data=scratch&level=2 plays level 2 and leaves the player\'s own progress as it was', { timeout: LONG }, async () => {
  const { context, page } = await openPage(browser);
  try {
    await page.goto(server.url + 'manifest.webmanifest');  // same origin, no game: seed the record
    const record = JSON.stringify({ string: '{"level":7,"cash":40,"sfx":true,"vibration":false}' });
    await page.evaluate(([k, v]) => localStorage.setItem(k, v), [RECORD, record]);
    await start(page, server.url + '?autoplay=1&speed=16&data=scratch&level=2');
    await waitFor(page, () => pelmoraTest.lines.some((l) => l.startsWith('autoplay ')));
    assert.match((await page.evaluate(() => pelmoraTest.lines))[0], /^level 2: Success/);
    assert.equal(await page.evaluate((k) => localStorage.getItem(k), RECORD), record);
  } finally {
    await context.close();
  }
});

test('a corrupt stored record: one warning, the game starts at level 0, the text is kept aside, the next win writes a good record', { timeout: LONG }, async () => {
  const { context, page } = await openPage(browser);
  try {
    await page.goto(server.url + 'manifest.webmanifest');
    const corrupt = '{"string":"{\\"level\\":5,\\"cash';  // cut off mid-write
    await page.evaluate(([k, v]) => {
      localStorage.setItem(k, v);
      localStorage.setItem('/data/settings.json/other', '{"int":42}');
    }, [RECORD, corrupt]);
    await start(page, server.url + '?autoplay=1&speed=16');
    await waitFor(page, () => pelmoraTest.lines.some((l) => l.startsWith('autoplay ')));

    const warnings = page.consoleLines.filter((l) => l.type === 'warning' && l.text.includes('pelmora_key_01'));
    assert.equal(warnings.length, 1, JSON.stringify(page.consoleLines));
    assert.match(warnings[0].text, /unreadable .*moved it to "\/data\/settings\.json\.corrupt-/);
    assert.match((await page.evaluate(() => pelmoraTest.lines))[0], /^level 0: Success/);

    const items = await page.evaluate(() => Object.fromEntries(Object.keys(localStorage).map((k) => [k, localStorage.getItem(k)])));
    const aside = Object.keys(items).filter((k) => /^\/data\/settings\.json\.corrupt-\d{8}-\d{6}\/pelmora_key_01$/.test(k));
    assert.equal(aside.length, 1, Object.keys(items).join(', '));
    assert.equal(items[aside[0]], corrupt);
    assert.equal(JSON.parse(JSON.parse(items[RECORD]).string).level, 1);
    assert.equal(items['/data/settings.json/other'], '{"int":42}');
    assert.deepEqual(page.problems(), []);
  } finally {
    await context.close();
  }
});

test('a full storage quota is one clear error line per failed save, and the game plays on', { timeout: LONG }, async () => {
  const { context, page } = await openPage(browser);
  try {
    await page.goto(server.url + 'manifest.webmanifest');
    await page.evaluate(() => {
      // Fill the origin's quota with filler items, the last ones as small as a record.
      let chunk = 'x'.repeat(1 << 20);
      for (let i = 0; chunk.length > 0; ++i) {
        try {
          localStorage.setItem('filler' + i, chunk);
        } catch {
          chunk = chunk.slice(0, chunk.length >> 1);
        }
      }
    });
    await start(page, server.url + '?autoplay=1&speed=16');
    await waitFor(page, () => pelmoraTest.lines.some((l) => l.startsWith('autoplay ')));
    assert.match((await page.evaluate(() => pelmoraTest.lines))[0], /^level 0: Success/);
    const problems = page.problems();
    assert.ok(problems.length >= 1, 'the failed save is reported');
    for (const p of problems) assert.match(p, /^\[error\] Cannot write settings to the browser's storage \(\/data\/settings\.json\/\): QuotaExceededError/);
    assert.equal(await page.evaluate((k) => localStorage.getItem(k), RECORD), null);
  } finally {
    await context.close();
  }
});

test('the game scene drawn by the browser matches the desktop headless renderer', { timeout: LONG }, async () => {
  const { context, page } = await openPage(browser);
  try {
    const out = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'pelmora-web-pixels-')), 'desktop.png');
    desktop(['render', '--scene', 'Scenes/Game', '--out', out, '--size', '540x960']);
    await start(page, server.url + '?scene=Scenes/Game&size=540x960&data=scratch');
    await waitFor(page, () => pelmoraTest.capture !== null);
    const web = Buffer.from(await page.evaluate(() => Array.from(pelmoraTest.capture)));
    const [a, b] = await decodePngs(page, [web, fs.readFileSync(out)]);
    assert.deepEqual([a.width, a.height], [540, 960]);
    assert.deepEqual([b.width, b.height], [540, 960]);
    // Two rasterisers (SwiftShader here, llvmpipe on the desktop) place edge pixels, round blends
    // and sample the water's ripple texture (blended over the floor at a grazing angle) a little
    // differently. So both pictures are compared in 2x2 blocks (the mean of each block's pixels):
    // a block matches when no channel differs by more than 8 (of 255); at most 6% of the blocks
    // (the water's ripples, seen: 4.7%) may miss that, and the mean channel difference over the
    // picture stays below 1.0 (seen: 0.78). A label in another language gives a mean of 10.
    const B = 2;
    const block = (img, x, y, c) => {
      let t = 0;
      for (let dy = 0; dy < B; ++dy)
        for (let dx = 0; dx < B; ++dx) t += img.rgba[((y + dy) * img.width + (x + dx)) * 4 + c];
      return t / (B * B);
    };
    let over = 0, sum = 0, blocks = 0;
    for (let y = 0; y + B <= a.height; y += B) {
      for (let x = 0; x + B <= a.width; x += B) {
        let d = 0;
        for (let c = 0; c < 3; ++c) {
          const e = Math.abs(block(a, x, y, c) - block(b, x, y, c));
          sum += e;
          d = Math.max(d, e);
        }
        if (d > 8) ++over;
        ++blocks;
      }
    }
    const mean = sum / (blocks * 3);
    console.log(`blocks: ${over} of ${blocks} differ by more than 8; mean channel difference ${mean.toFixed(3)}`);
    // Both pictures stay beside each other for a look when they differ.
    fs.writeFileSync(path.join(path.dirname(out), 'browser.png'), web);
    console.log(`pictures: ${path.dirname(out)}/{desktop,browser}.png`);
    assert.ok(over <= blocks * 0.06, `${over} blocks differ by more than 8`);
    assert.ok(mean < 1.0, `mean channel difference ${mean}`);
    assert.deepEqual(page.problems(), []);
  } finally {
    await context.close();
  }
});

test('the HUD starts in the first of navigator.languages that it has, Chinese read by its region', { timeout: LONG }, async () => {
  const { context, page } = await openPage(browser);
  try {
    // Arabic is not in the table; zh-TW is Traditional Chinese.
    await page.addInitScript(() => {
      Object.defineProperty(navigator, 'languages', { get: () => ['ar-EG', 'zh-TW', 'en-US'] });
    });
    await start(page, server.url + '?autoplay=1&speed=16');
    await waitFor(page, () => pelmoraTest.lines.some((l) => l.startsWith('autoplay ')));
    const stored = await page.evaluate(() => localStorage.getItem('/data/settings.json/use_language_01'));
    assert.equal(JSON.parse(stored).string, 'ChineseTraditional');
    assert.deepEqual(page.problems(), []);
  } finally {
    await context.close();
  }
});
