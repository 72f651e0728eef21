// A smoke test of the browser build in the other engines phones and desktops use, from Debian's
// packages: WebKitGTK (the engine of every iPhone browser) through webkit2gtk-driver under Xvfb,
// and Firefox ESR through its own WebDriver BiDi. Each engine loads the page and draws, a tap
// starts a run, and the level is kept across a reload; where an engine lacks what the game needs
// here (WebGL2, a wasm feature) the page must say so clearly instead. Run by `make test-web-engines`.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { LONG, serve } from './harness.mjs';

const VIEW = { width: 405, height: 720 };
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

/** Starts `command` and resolves when its output matches `pattern` (at once without one). */
function startProcess(command, args, pattern, env = {}) {
  const child = spawn(command, args, { env: { ...process.env, ...env }, stdio: ['ignore', 'pipe', 'pipe'], detached: true });
  const kill = () => { try { process.kill(-child.pid, 'SIGTERM'); } catch {} };
  if (!pattern) return Promise.resolve({ kill });
  return new Promise((resolve, reject) => {
    let text = '';
    const look = (chunk) => {
      text += chunk;
      const m = pattern.exec(text);
      if (m) resolve({ match: m, kill });
    };
    child.stdout.on('data', look);
    child.stderr.on('data', look);
    child.on('exit', (code) => reject(new Error(`${command} exited with ${code}: ${text.slice(-2000)}`)));
    setTimeout(() => reject(new Error(`${command} did not start: ${text.slice(-2000)}`)), 60_000);
  });
}

// ---- WebKitGTK: classic WebDriver over HTTP.
async function webkit() {
  const port = 4400 + Math.floor(Math.random() * 500);
  const proc = await startProcess('xvfb-run', ['-a', '-s', '-screen 0 1280x1024x24', 'WebKitWebDriver', `--port=${port}`]);
  const base = `http://127.0.0.1:${port}`;
  const call = async (method, url, body) => {
    for (let i = 0; ; ++i) {
      try {
        const r = await fetch(base + url, { method, headers: { 'Content-Type': 'application/json' }, body: body && JSON.stringify(body) });
        const json = await r.json();
        if (json.value && json.value.error) throw new Error(`${url}: ${json.value.error}: ${json.value.message}`);
        return json.value;
      } catch (e) {
        if (i > 40 || !/fetch failed|ECONNREFUSED/.test(String(e.cause ?? e))) throw e;
        await sleep(250);  // the driver is still starting
      }
    }
  };
  const browser = ['/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser', '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.0/MiniBrowser']
    .find((f) => fs.existsSync(f));
  const session = await call('POST', '/session', {
    capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary: browser, args: ['--automation'] } } },
  });
  const s = `/session/${session.sessionId}`;
  await call('POST', `${s}/window/rect`, { width: VIEW.width, height: VIEW.height + 80 });
  return {
    name: `WebKitGTK ${session.capabilities.browserVersion}`,
    goto: (url) => call('POST', `${s}/url`, { url }),
    eval: (expr) => call('POST', `${s}/execute/sync`, { script: `return (${expr});`, args: [] }),
    evalAsync: (expr) => call('POST', `${s}/execute/async`, {
      script: `const done = arguments[arguments.length - 1]; Promise.resolve(${expr}).then(done, (e) => done('error: ' + e));`,
      args: [],
    }),
    tap: (x, y, pointerType) => call('POST', `${s}/actions`, {
      actions: [{ type: 'pointer', id: 'finger', parameters: { pointerType }, actions: [
        { type: 'pointerMove', x, y }, { type: 'pointerDown', button: 0 }, { type: 'pause', duration: 50 },
        { type: 'pointerUp', button: 0 }] }],
    }),
    key: (value) => call('POST', `${s}/actions`, {
      actions: [{ type: 'key', id: 'keys', actions: [{ type: 'keyDown', value }, { type: 'keyUp', value }] }],
    }),
    close: async () => {
      try { await call('DELETE', s); } finally { proc.kill(); }
    },
  };
}

// ---- Firefox ESR: WebDriver BiDi over its own WebSocket.
async function firefox() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'pelmora-firefox-'));
  // Nothing reaches out on its own: no updates, studies, telemetry or safe-browsing lists.
  fs.writeFileSync(path.join(profile, 'user.js'), [
    ['app.update.enabled', false], ['app.normandy.enabled', false], ['browser.safebrowsing.malware.enabled', false],
    ['browser.safebrowsing.phishing.enabled', false], ['browser.safebrowsing.downloads.enabled', false],
    ['datareporting.policy.dataSubmissionEnabled', false], ['toolkit.telemetry.enabled', false],
    ['network.captive-portal-service.enabled', false], ['network.connectivity-service.enabled', false],
    ['extensions.update.enabled', false], ['services.settings.server', 'http://127.0.0.1:9/'],
    ['messaging-system.rsexperimentloader.enabled', false], ['browser.shell.checkDefaultBrowser', false],
    // Software WebGL (Mesa's llvmpipe) on a machine without a GPU.
    ['webgl.force-enabled', true], ['webgl.disable-fail-if-major-performance-caveat', true],
  ].map(([k, v]) => `user_pref(${JSON.stringify(k)}, ${JSON.stringify(v)});`).join('\n') + '\n');
  // Under Xvfb rather than --headless: headless Firefox offers no WebGL without a GPU.
  const proc = await startProcess('xvfb-run', ['-a', '-s', '-screen 0 1280x1024x24', 'firefox-esr',
    '--remote-debugging-port=0', '--profile', profile, '--no-remote', 'about:blank'],
    /WebDriver BiDi listening on (ws:\/\/[\d.:]+)/);
  const socket = new WebSocket(proc.match[1] + '/session');
  await new Promise((resolve, reject) => { socket.onopen = resolve; socket.onerror = reject; });
  let next = 0;
  const waiting = new Map();
  socket.onmessage = (m) => {
    const msg = JSON.parse(m.data);
    const w = waiting.get(msg.id);
    if (!w) return;
    waiting.delete(msg.id);
    if (msg.type === 'error') w.reject(new Error(`${msg.error}: ${msg.message}`));
    else w.resolve(msg.result);
  };
  const send = (method, params) => new Promise((resolve, reject) => {
    const id = ++next;
    waiting.set(id, { resolve, reject });
    socket.send(JSON.stringify({ id, method, params }));
  });
  const session = await send('session.new', { capabilities: {} });
  const tree = await send('browsingContext.getTree', {});
  const context = tree.contexts[0].context;
  await send('browsingContext.setViewport', { context, viewport: VIEW });
  // BiDi's remote values to plain ones (arrays and objects hold remote values themselves).
  const plain = (v) => {
    if (v.type === 'undefined' || v.type === 'null') return null;
    if (v.type === 'array') return v.value.map(plain);
    if (v.type === 'object') return Object.fromEntries(v.value.map(([k, x]) => [typeof k === 'string' ? k : plain(k), plain(x)]));
    return v.value;
  };
  const value = (r) => {
    if (r.type === 'exception') throw new Error(r.exceptionDetails.text);
    return plain(r.result);
  };
  const evaluate = async (expr) => value(await send('script.evaluate', {
    expression: `(${expr})`, target: { context }, awaitPromise: true,
  }));
  return {
    name: `Firefox ${session.capabilities.browserVersion}`,
    goto: (url) => send('browsingContext.navigate', { context, url, wait: 'complete' }),
    eval: evaluate,
    evalAsync: evaluate,
    tap: (x, y, pointerType) => send('input.performActions', { context, actions: [
      { type: 'pointer', id: 'finger', parameters: { pointerType }, actions: [
        { type: 'pointerMove', x, y }, { type: 'pointerDown', button: 0 }, { type: 'pause', duration: 50 },
        { type: 'pointerUp', button: 0 }] }] }),
    key: (v) => send('input.performActions', { context, actions: [
      { type: 'key', id: 'keys', actions: [{ type: 'keyDown', value: v }, { type: 'keyUp', value: v }] }] }),
    close: async () => {
      try { await send('session.end', {}); } catch {}
      socket.close();
      proc.kill();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

async function poll(driver, expr, what, timeout = LONG - 30_000) {
  const end = Date.now() + timeout;
  for (;;) {
    const v = await driver.eval(expr);
    if (v) return v;
    if (Date.now() > end) throw new Error(`${driver.name}: timed out waiting for ${what}`);
    await sleep(200);
  }
}

const PAGE_UP = '\uE00E';
// What the page says where an engine lacks what the game needs here.
const CLEAR_MESSAGE = /needs WebGL2|Pelmora could not load: CompileError/;

let server;
before(async () => { server = await serve(); });
after(() => server?.stop());

for (const [engine, open] of [['WebKitGTK', webkit], ['Firefox ESR', firefox]]) {
  test(`${engine}: the page loads and draws, a tap starts a run, the level is kept across a reload`, { timeout: LONG * 2 }, async (t) => {
    const driver = await open();
    try {
      await driver.goto(server.url + 'pelmora.js');  // same origin, no game: a fresh store
      await driver.eval('localStorage.clear()');
      await driver.goto(server.url);
      await poll(driver, 'window.pelmoraTest && (pelmoraTest.ready || pelmoraTest.failure !== null)', 'the first frame');
      const failure = await driver.eval('pelmoraTest.failure');
      if (failure) {
        const message = await driver.eval('document.getElementById("message").textContent');
        assert.match(message, CLEAR_MESSAGE, `${driver.name}: an unexpected failure: ${failure}`);
        assert.equal(await driver.eval('getComputedStyle(document.getElementById("message")).display'), 'flex');
        t.diagnostic(`${driver.name}: the game does not run here; the page says: ${message}`);
        return;
      }

      // Drawn: the game's own capture of a frame holds many colours.
      await driver.eval('pelmoraTest.requestCapture()');
      await poll(driver, 'pelmoraTest.capture !== null', 'a captured frame');
      const colours = await driver.evalAsync(`(async () => {
        const bitmap = await createImageBitmap(new Blob([pelmoraTest.capture], { type: 'image/png' }));
        const c = document.createElement('canvas');
        c.width = bitmap.width; c.height = bitmap.height;
        const g = c.getContext('2d');
        g.drawImage(bitmap, 0, 0);
        const d = g.getImageData(0, 0, c.width, c.height).data, seen = new Set();
        for (let i = 0; i < d.length; i += 4) seen.add((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]);
        return seen.size;
      })()`);
      assert.ok(colours > 200, `${driver.name}: only ${colours} colours drawn`);

      // Page Up raises and saves the level; a tap on the start area starts the run.
      await driver.key(PAGE_UP);
      await poll(driver, 'pelmoraTest.level() === 1', 'level 1');
      const at = await driver.eval('[Math.round(innerWidth * 0.49), Math.round(innerHeight * 0.72)]');
      try {
        await driver.tap(at[0], at[1], 'touch');
        await poll(driver, 'pelmoraTest.panel() === 1', 'the run', 5000);
      } catch (e) {
        // A driver without touch input: the mouse is the next best tap.
        t.diagnostic(`${driver.name}: touch input (${String(e.message).slice(0, 120)}); tapping with the mouse`);
        await driver.tap(at[0], at[1], 'mouse');
        await poll(driver, 'pelmoraTest.panel() === 1', 'the run');
      }

      await driver.goto(server.url);
      await poll(driver, 'window.pelmoraTest && (pelmoraTest.ready || pelmoraTest.failure !== null)', 'the reloaded page');
      assert.equal(await driver.eval('pelmoraTest.level()'), 1, `${driver.name}: the level after a reload`);
      t.diagnostic(`${driver.name}: loads, draws (${colours} colours), a tap starts a run, the level is kept`);
    } finally {
      await driver.close();
    }
  });
}
