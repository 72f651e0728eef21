// How the page loads: what the server sends (compressed copies, types, caching), the three parts
// fetched at once and once each, the loading bar to "Starting…", and the drawing buffer's size.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { LONG, repo, serve, launch, openPage, start, waitFor } from './harness.mjs';

const site = path.join(repo, 'build/web');
const part = (kind) => fs.readdirSync(site).find((f) => new RegExp(`^pelmora\\.[0-9a-f]+\\.${kind}$`).test(f));

let server, browser;
before(async () => {
  server = await serve();
  browser = await launch();
});
after(async () => {
  await browser?.close();
  await server?.stop();
});

function get(url, headers = {}) {
  return new Promise((resolve, reject) => {
    http.get(url, { headers }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
    }).on('error', reject);
  });
}

const decoders = { br: zlib.brotliDecompressSync, gzip: zlib.gunzipSync, none: (b) => b };

test('the server sends each part as its compressed copy, typed, and cached for a year by its hashed name', async () => {
  const cases = [
    { kind: 'wasm', type: 'application/wasm', accept: 'gzip, deflate, br', coding: 'br' },
    { kind: 'wasm', type: 'application/wasm', accept: 'gzip', coding: 'gzip' },
    { kind: 'wasm', type: 'application/wasm', accept: 'br;q=0, gzip', coding: 'gzip' },
    { kind: 'data', type: 'application/octet-stream', accept: 'identity', coding: 'none' },
    { kind: 'js', type: 'text/javascript', accept: 'gzip, br', coding: 'br' },
  ];
  for (const c of cases) {
    const name = part(c.kind);
    const res = await get(server.url + name, { 'Accept-Encoding': c.accept });
    const what = `${name} with Accept-Encoding '${c.accept}'`;
    assert.equal(res.status, 200, what);
    assert.equal(res.headers['content-type'], c.type, what);
    assert.equal(res.headers['content-encoding'] ?? 'none', c.coding, what);
    assert.equal(res.headers.vary, 'Accept-Encoding', what);
    assert.equal(res.headers['cache-control'], 'public, max-age=31536000, immutable', what);
    // The copy is of this very file, not of an earlier build's.
    assert.ok(decoders[c.coding](res.body).equals(fs.readFileSync(path.join(site, name))), what);
  }
  // The page, its worker and manifest are revalidated, and a revalidation costs no body.
  for (const [file, type] of [['', 'text/html; charset=utf-8'], ['sw.js', 'text/javascript'],
    ['manifest.webmanifest', 'application/manifest+json']]) {
    const res = await get(server.url + file);
    assert.equal(res.headers['content-type'], type, file);
    assert.equal(res.headers['cache-control'], 'no-cache', file);
    const again = await get(server.url + file, { 'If-Modified-Since': res.headers['last-modified'] });
    assert.equal(again.status, 304, file);
    assert.equal(again.body.length, 0, file);
  }
  assert.equal((await get(server.url + 'pelmora.wasm')).status, 404, 'no unhashed copy is left');
});

test('the page asks for its three parts at once and once each, and the bar goes to "Starting…"', { timeout: LONG }, async () => {
  const { context, page } = await openPage(browser);
  try {
    // Slow enough that the parts overlap visibly: 4 Mbit/s, 100 ms.
    await page.cdp.send('Network.enable');
    await page.cdp.send('Network.emulateNetworkConditions', {
      offline: false, latency: 100, downloadThroughput: 500_000, uploadThroughput: 500_000,
    });
    await page.addInitScript(() => {
      window.__bar = [];
      document.addEventListener('DOMContentLoaded', () => {
        const text = document.getElementById('loading-text'), fill = document.querySelector('#bar > div');
        const note = () => window.__bar.push({ text: text.textContent, width: parseFloat(fill.style.width) || 0 });
        new MutationObserver(note).observe(document.getElementById('loading'),
          { subtree: true, childList: true, characterData: true, attributes: true });
      });
    });
    const asked = [], done = [];
    page.on('request', (r) => asked.push({ name: path.basename(new URL(r.url()).pathname), at: Date.now() }));
    page.on('requestfinished', (r) => done.push({ name: path.basename(new URL(r.url()).pathname), at: Date.now() }));
    await start(page, server.url + '?data=scratch');

    const parts = ['js', 'wasm', 'data'].map(part);
    for (const name of parts) assert.equal(asked.filter((a) => a.name === name).length, 1, `${name} asked once`);
    assert.ok(!asked.some((a) => /^pelmora\.(js|wasm|data)$/.test(a.name)), asked.map((a) => a.name).join(', '));
    const lastAsked = Math.max(...parts.map((n) => asked.find((a) => a.name === n).at));
    const firstDone = Math.min(...parts.map((n) => done.find((d) => d.name === n).at));
    assert.ok(lastAsked < firstDone, `a part was asked for only after another had arrived (${lastAsked - firstDone} ms)`);

    const bar = await page.evaluate(() => window.__bar);
    const widths = bar.map((b) => b.width);
    assert.deepEqual(widths, [...widths].sort((a, b) => a - b), `the bar went back: ${widths.join(' ')}`);
    assert.ok(widths.some((w) => w > 0 && w < 90), `no progress shown during the download: ${widths.join(' ')}`);
    assert.equal(widths.at(-1), 100);
    const starting = bar.findIndex((b) => b.text === 'Starting…');
    assert.ok(starting >= 0, 'never said "Starting…"');
    assert.ok(bar[starting].width >= 90, `"Starting…" before the downloads were in (${bar[starting].width} %)`);
    assert.deepEqual(page.problems(), []);
  } finally {
    await context.close();
  }
});

test('the drawing buffer is capped at 2 device pixels per CSS pixel and about 2.5 million pixels; ?dpr=N chooses', { timeout: LONG }, async () => {
  const cases = [
    { viewport: { width: 390, height: 844 }, ratio: 3, query: '', size: [780, 1688] },
    { viewport: { width: 390, height: 844 }, ratio: 3, query: '&dpr=3', size: [1170, 2532] },
    { viewport: { width: 390, height: 844 }, ratio: 3, query: '&dpr=1.5', size: [585, 1266] },
    { viewport: { width: 405, height: 720 }, ratio: 1, query: '', size: [405, 720] },
    // 2560 x 1920 at DPR 2 would be 4.9 million: scaled to 2.5 million, the aspect kept.
    { viewport: { width: 1280, height: 960 }, ratio: 2, query: '', size: [1825, 1369] },
  ];
  for (const c of cases) {
    const { context, page } = await openPage(browser, { viewport: c.viewport, deviceScaleFactor: c.ratio });
    try {
      await start(page, server.url + '?data=scratch' + c.query);
      const what = `${c.viewport.width}x${c.viewport.height} at DPR ${c.ratio}${c.query}`;
      await waitFor(page, () => pelmoraTest.frames() > 2);
      const got = await page.evaluate(() => {
        const canvas = document.getElementById('canvas'), box = canvas.getBoundingClientRect();
        return { size: [canvas.width, canvas.height], box: [box.width, box.height] };
      });
      assert.deepEqual(got.size, c.size, what);
      assert.deepEqual(got.box, [c.viewport.width, c.viewport.height], `${what}: stretched over the page`);
    } finally {
      await context.close();
    }
  }
  for (const bad of ['0', 'abc', '', '9']) {
    const { context, page } = await openPage(browser);
    try {
      await page.goto(server.url + '?dpr=' + bad);
      await waitFor(page, () => window.pelmoraTest && pelmoraTest.failure !== null);
      assert.equal(await page.textContent('#message'), `?dpr= wants a number from 0.25 to 4, got '${bad}'`);
    } finally {
      await context.close();
    }
  }
});

test('a part that cannot be fetched is one clear message naming it', { timeout: LONG }, async () => {
  for (const kind of ['data', 'wasm', 'js']) {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'pelmora-site-'));
    fs.cpSync(site, dir, { recursive: true });
    const missing = part(kind);
    for (const f of [missing, missing + '.gz', missing + '.br']) fs.rmSync(path.join(dir, f));
    const broken = await serve(dir);
    const { context, page } = await openPage(browser);
    try {
      await page.goto(broken.url + '?data=scratch');
      await waitFor(page, () => window.pelmoraTest && pelmoraTest.failure !== null);
      const text = `Pelmora's game files (${missing}) could not be downloaded (HTTP 404). ` +
        'Check the connection and reload the page.';
      assert.equal(await page.textContent('#message p'), text);
      assert.ok(await page.isVisible('#message button'), 'a reload button');
      const errors = page.problems().filter((p) => !p.startsWith('Failed to load resource'));
      assert.deepEqual(errors, [text]);
    } finally {
      await context.close();
      await broken.stop();
      fs.rmSync(dir, { recursive: true, force: true });
    }
  }
});
