// The browser build as a phone meets it: sound that starts under a strict autoplay policy, the
// game pausing when the page is hidden, put away or held sideways, the notch's safe area, and
// persistent storage. Run by `make test-web`.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { LONG, serve, launch, openPage, start, touch, waitFor } from './harness.mjs';

const PANEL = { Ready: 0, PlayGame: 1 };
const START = { x: 200, y: 520, id: 1 };
const RECORD = '/data/settings.json/pelmora_key_01';

// As phones do: AudioContext.resume() works only inside the handler of a tap's end or a key
// press (touchstart and mousedown do not count); elsewhere its promise never settles. Effects
// started while the context runs are counted.
const STRICT_AUDIO = () => {
  let inGesture = false;
  for (const type of ['touchend', 'pointerup', 'click', 'keydown']) {
    addEventListener(type, () => {
      inGesture = true;
      setTimeout(() => { inGesture = false; }, 0);
    }, true);
  }
  // Headless Chromium starts a context running whatever the autoplay flag says: a phone does not.
  const Native = window.AudioContext;
  const suspend = Native.prototype.suspend;
  window.AudioContext = function (options) {
    const context = new Native(options);
    suspend.call(context);
    return context;
  };
  window.AudioContext.prototype = Native.prototype;
  const resume = Native.prototype.resume;
  AudioContext.prototype.resume = function () {
    return inGesture || window.__anyTime ? resume.call(this) : new Promise(() => {});
  };
  window.__effects = 0;
  const play = AudioBufferSourceNode.prototype.start;
  AudioBufferSourceNode.prototype.start = function (...args) {
    if (this.context.state === 'running') ++window.__effects;
    return play.apply(this, args);
  };
};

const setHidden = (page, hidden) => page.evaluate((h) => {
  Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
  Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
  document.dispatchEvent(new Event('visibilitychange'));
}, hidden);
const suspends = (page) => page.evaluate(() => Module._pelmora_suspends());
const frames = (page) => page.evaluate(() => pelmoraTest.frames());
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function startRun(page) {
  await touch(page, 'touchStart', [START]);
  await touch(page, 'touchEnd', []);
  await waitFor(page, (p) => pelmoraTest.panel() === p, PANEL.PlayGame);
}

async function assertLoopStopped(page) {
  const at = await frames(page);
  await sleep(400);
  assert.equal(await frames(page), at, 'no frames run while the game is away');
}

let server, browser;
before(async () => {
  server = await serve();
  browser = await launch(['--autoplay-policy=document-user-activation-required']);
});
after(async () => {
  await browser?.close();
  server?.stop();
});

test('under a strict autoplay policy the first tap starts the sound and effects play; showing the page again resumes it', { timeout: LONG }, async () => {
  const { context, page } = await openPage(browser);
  try {
    await context.addInitScript(STRICT_AUDIO);
    await start(page, server.url + '?data=scratch');
    const state = () => page.evaluate(() => pelmoraWeb.audioContexts.map((c) => c.state).join());
    assert.equal(await state(), 'suspended');

    await startRun(page);
    await waitFor(page, () => pelmoraWeb.audioContexts[0].state === 'running');
    await touch(page, 'touchStart', [START]);  // a dive: its effect
    await waitFor(page, () => window.__effects > 0);
    await touch(page, 'touchEnd', []);

    // A phone suspends the sound with the page hidden; showing the page resumes it.
    await page.evaluate(() => { window.__anyTime = true; return pelmoraWeb.audioContexts[0].suspend(); });
    await setHidden(page, true);
    await setHidden(page, false);
    await waitFor(page, () => pelmoraWeb.audioContexts[0].state === 'running');
    assert.deepEqual(page.problems(), []);
  } finally {
    await context.close();
  }
});

test('with SOUND off the first tap starts the sound, and no effect plays', { timeout: LONG }, async () => {
  const { context, page } = await openPage(browser);
  try {
    await context.addInitScript(STRICT_AUDIO);
    await page.goto(server.url + 'manifest.webmanifest');
    await page.evaluate(([k, v]) => localStorage.setItem(k, v),
      [RECORD, JSON.stringify({ string: '{"level":0,"cash":0,"sfx":false,"vibration":true}' })]);
    await start(page, server.url);
    await startRun(page);
    await waitFor(page, () => pelmoraWeb.audioContexts[0].state === 'running');
    await touch(page, 'touchStart', [START]);
    await sleep(500);
    await touch(page, 'touchEnd', []);
    await sleep(300);
    assert.equal(await page.evaluate(() => window.__effects), 0);
  } finally {
    await context.close();
  }
});

test('a hidden, put-away or frozen page tells the game to pause, stops the loop, and comes back without a leap', { timeout: LONG }, async () => {
  const { context, page } = await openPage(browser);
  try {
    await start(page, server.url + '?data=scratch');
    await startRun(page);
    assert.equal(await suspends(page), 0);
    const gameTime = () => page.evaluate(() => Module._pelmora_game_time());

    const away = [
      ['hidden', () => setHidden(page, true), () => setHidden(page, false)],
      ['pagehide', () => page.evaluate(() => dispatchEvent(new PageTransitionEvent('pagehide', { persisted: true }))),
        () => page.evaluate(() => dispatchEvent(new PageTransitionEvent('pageshow', { persisted: true })))],
      // The events a browser sends around freezing a page (a frozen page runs no script at all).
      ['freeze', () => page.evaluate(() => document.dispatchEvent(new Event('freeze'))),
        () => page.evaluate(() => document.dispatchEvent(new Event('resume')))],
    ];
    for (const [i, [what, leave, comeBack]] of away.entries()) {
      const before = await gameTime();
      await leave();
      await assertLoopStopped(page);
      assert.equal(await suspends(page), i + 1, what);
      await comeBack();
      const at = await frames(page);
      await waitFor(page, (f) => pelmoraTest.frames() > f + 5, at);
      assert.ok((await gameTime()) - before < 0.4, `${what}: no leap in game time`);
    }
    assert.deepEqual(page.problems(), []);
  } finally {
    await context.close();
  }
});

test('a phone held sideways shows the upright screen over the paused game; a tablet plays on', { timeout: LONG }, async () => {
  const { context, page } = await openPage(browser, { viewport: { width: 390, height: 844 } });
  try {
    await start(page, server.url + '?data=scratch');
    await startRun(page);
    assert.ok(!(await page.isVisible('#upright')));

    await page.setViewportSize({ width: 844, height: 390 });
    await waitFor(page, () => getComputedStyle(document.getElementById('upright')).display === 'flex');
    assert.match(await page.textContent('#upright'), /Turn your phone upright/);
    await waitFor(page, () => Module._pelmora_suspends() === 1);
    await assertLoopStopped(page);

    await page.setViewportSize({ width: 390, height: 844 });
    await waitFor(page, () => getComputedStyle(document.getElementById('upright')).display === 'none');
    const at = await frames(page);
    await waitFor(page, (f) => pelmoraTest.frames() > f + 5, at);

    // A tablet's short side is 500 CSS pixels or more: no screen, no pause.
    await page.setViewportSize({ width: 1024, height: 768 });
    await sleep(600);
    assert.ok(!(await page.isVisible('#upright')));
    assert.equal(await suspends(page), 1);
    assert.deepEqual(page.problems(), []);
  } finally {
    await context.close();
  }
});

test('the UI keeps inside emulated safe-area insets, and persistent storage is asked for once', { timeout: LONG }, async () => {
  const uiExtent = (page) => page.evaluate(() => {
    const p = Module._malloc(32);
    Module._pelmora_ui_extent(p);
    const out = Array.from(Module.HEAPF64.subarray(p / 8, p / 8 + 4));
    Module._free(p);
    return out;  // left, bottom, right, top in pixels, origin bottom-left
  });
  const viewport = { width: 390, height: 844 };
  // Larger than a real notch, so that they reach the game's UI on every side.
  const insets = { top: 80, bottom: 80, left: 12, right: 12 };

  const plain = await openPage(browser, { viewport });
  let full;
  try {
    await start(plain.page, server.url + '?data=scratch');
    full = await uiExtent(plain.page);
  } finally {
    await plain.context.close();
  }
  // Without insets the UI reaches into what the insets cover, on every side.
  assert.ok(full[0] < insets.left && full[1] < insets.bottom && full[2] > viewport.width - insets.right &&
            full[3] > viewport.height - insets.top, full.join());

  const { context, page } = await openPage(browser, { viewport });
  try {
    await page.cdp.send('Emulation.setSafeAreaInsetsOverride', { insets });
    await start(page, server.url + '?data=scratch');
    await waitFor(page, (limits) => {
      const p = Module._malloc(32);
      Module._pelmora_ui_extent(p);
      const [l, b, r, t] = Module.HEAPF64.subarray(p / 8, p / 8 + 4);
      Module._free(p);
      return l >= limits.left - 0.5 && b >= limits.bottom - 0.5 && r <= limits.right + 0.5 && t <= limits.top + 0.5;
    }, { left: insets.left, bottom: insets.bottom, right: viewport.width - insets.right, top: viewport.height - insets.top });

    await waitFor(page, () => pelmoraWeb.persisted !== null);
    await sleep(200);
    const asked = page.consoleLines.filter((l) => l.text.startsWith('Persistent storage: '));
    assert.equal(asked.length, 1, JSON.stringify(asked));
    assert.deepEqual(page.problems(), []);
  } finally {
    await context.close();
  }
});
