// The page as an app: installable (manifest, icons, service worker), playable without a network
// after one visit, and a rebuilt game taken whole at the next start. Each test serves its own copy
// of build/web so it can stop the server or rebuild the copy.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { LONG, repo, serve, launch, launchPersistent, openPage, start, waitForAsync } from './harness.mjs';

let browser;
before(async () => { browser = await launch(); });
after(async () => { await browser?.close(); });

const temp = [];
after(() => temp.forEach((d) => fs.rmSync(d, { recursive: true, force: true })));
function siteCopy() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'pelmora-site-'));
  temp.push(dir);
  fs.cpSync(path.join(repo, 'build/web'), dir, { recursive: true });
  return dir;
}

/** Loads the page and waits until its service worker controls it with the whole app kept. */
async function visit(page, url) {
  await start(page, url);
  await waitForAsync(page, async () => {
    const reg = await navigator.serviceWorker.ready;
    return navigator.serviceWorker.controller !== null && reg.active.state === 'activated';
  });
}

const keptFiles = (page) => page.evaluate(async () => {
  const out = {};
  for (const name of await caches.keys()) {
    out[name] = (await (await caches.open(name)).keys()).map((r) => new URL(r.url).pathname.slice(1)).sort();
  }
  return out;
});

function pngSize(file) {
  const b = fs.readFileSync(file);
  assert.equal(b.subarray(1, 4).toString(), 'PNG', file);
  return [b.readUInt32BE(16), b.readUInt32BE(20)];
}

test('the page is installable: Chromium finds no fault in its manifest, icons and service worker', { timeout: LONG }, async () => {
  const dir = siteCopy();
  const server = await serve(dir);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'pelmora-profile-'));
  temp.push(profile);
  const context = await launchPersistent(profile);
  try {
    const page = context.pages()[0] ?? await context.newPage();
    const problems = [];
    page.on('pageerror', (e) => problems.push(String(e)));
    page.on('console', (m) => { if (m.type() === 'error') problems.push(m.text()); });
    page.cdp = await context.newCDPSession(page);
    await visit(page, server.url + '?data=scratch');
    const { installabilityErrors } = await page.cdp.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, []);
    const manifest = JSON.parse(fs.readFileSync(path.join(dir, 'manifest.webmanifest'), 'utf8'));
    assert.equal(manifest.display, 'fullscreen');
    assert.equal(manifest.orientation, 'portrait');
    for (const icon of manifest.icons) assert.deepEqual(pngSize(path.join(dir, icon.src)), icon.sizes.split('x').map(Number), icon.src);
    assert.ok(manifest.icons.some((i) => i.purpose === 'maskable'));
    const favicon = await page.evaluate(() => document.querySelector('link[rel=icon]').href);
    assert.equal((await page.request.get(favicon)).headers()['content-type'], 'image/png');
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
    await server.stop();
  }
});

test('after one visit the game starts and plays a level with no network at all', { timeout: LONG }, async () => {
  const server = await serve(siteCopy());
  const { context, page } = await openPage(browser);
  try {
    await visit(page, server.url + '?data=scratch');
    const kept = Object.values(await keptFiles(page));
    assert.equal(kept.length, 1, 'one version kept');
    await server.stop();  // nothing answers any more, for the page or its worker
    await context.setOffline(true);
    await start(page, server.url + '?autoplay=1&data=scratch');
    await page.waitForFunction(() => pelmoraTest.lines.some((l) => l.startsWith('autoplay ')), null, { timeout: LONG });
    const lines = await page.evaluate(() => pelmoraTest.lines);
    assert.match(lines.at(-1), /^autoplay won: /);
    assert.ok(lines.some((l) => /^level 0: Success/.test(l)), lines.join('\n'));
  } finally {
    await context.close();
    await server.stop();
  }
});

test('a rebuilt game is what the next start runs, all of it, and the old version is let go', { timeout: LONG }, async () => {
  const dir = siteCopy();
  const server = await serve(dir);
  const { context, page } = await openPage(browser);
  try {
    await visit(page, server.url + '?data=scratch');
    const before = await keptFiles(page);

    // A rebuild in which only the script changed: it marks itself.
    const raw = fs.mkdtempSync(path.join(os.tmpdir(), 'pelmora-raw-'));
    temp.push(raw);
    fs.cpSync(path.join(repo, 'build/wasm/web/raw'), raw, { recursive: true });
    fs.appendFileSync(path.join(raw, 'pelmora.js'), '\nwindow.pelmoraRebuilt = true;\n');
    execFileSync(path.join(repo, 'scripts/stage-web'), ['--raw', raw, '--out', dir, '--page', path.join(repo, 'web'),
      '--icons', path.join(repo, 'build/wasm/web/icons')]);
    const files = JSON.parse(/var files = (\{.*?\});/.exec(fs.readFileSync(path.join(dir, 'index.html'), 'utf8'))[1]);

    const asked = [];
    page.on('request', (r) => asked.push(path.basename(new URL(r.url()).pathname)));
    await start(page, server.url + '?data=scratch');
    assert.equal(await page.evaluate(() => window.pelmoraRebuilt), true, 'the next start ran the old script');
    const parts = asked.filter((n) => /^pelmora\./.test(n));
    assert.deepEqual([...new Set(parts)].sort(), [files.data.url, files.js.url, files.wasm.url].sort());

    // The new worker takes over and keeps only the new version.
    await waitForAsync(page, async (js) => {
      const names = await caches.keys();
      return names.length === 1 && (await (await caches.open(names[0])).match(js)) !== undefined;
    }, files.js.url);
    const after = await keptFiles(page);
    assert.notDeepEqual(Object.keys(after), Object.keys(before));
    const kept = Object.values(after)[0];
    // The page's own scripts (page.js) keep their names; the game's script is hashed.
    const oldGame = Object.values(before)[0].find((f) => /^pelmora\..*\.js$/.test(path.basename(f)));
    assert.ok(kept.includes(files.js.url) && !kept.includes(oldGame));
    assert.deepEqual(page.problems(), []);
  } finally {
    await context.close();
    await server.stop();
  }
});
