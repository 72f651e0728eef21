// Figures of the browser build (`make bench-web`), each printed with its limit; exit status 1 when
// one is over. Comparisons with the native release build run interleaved (browser, desktop,
// browser, ...) and are quoted as min/median/max of the per-round ratios, as both sides feel the
// same load on a busy machine. Both sides play the same levels from a fresh start.
//   - bytes sent for a first visit, and the time to the first frame on throttled links, with
//     Chromium's network throttling and a 4x CPU throttle
//   - frame time on a DPR-3 phone at full resolution (?dpr=3) and with the capped buffer
//   - start-up to the first finished frame: browser / desktop
//   - the allocator's peak over a 10-level autoplay, beside the initial memory
//   - game logic per frame: browser / native
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { repo, serve, launch, openPage, start, waitFor } from './harness.mjs';

const ROUNDS = +(process.env.PELMORA_BENCH_ROUNDS || 3);
const native = path.join(repo, 'build/release/pelmora');
if (!fs.existsSync(native)) throw new Error(`${native} is missing; scripts/bench-web builds it`);

function runNative(args) {
  const data = fs.mkdtempSync(path.join(os.tmpdir(), 'pelmora-bench-'));
  try {
    const begin = process.hrtime.bigint();
    const out = execFileSync(native, args, {
      env: { ...process.env, PELMORA_DATA_DIR: data, SDL_VIDEODRIVER: 'offscreen' },
      stdio: ['ignore', 'pipe', 'pipe'],
    }).toString();
    return { begin: Number(begin) / 1e6, end: Number(process.hrtime.bigint()) / 1e6, out };
  } finally {
    fs.rmSync(data, { recursive: true, force: true });
  }
}

const sorted = (xs) => [...xs].sort((a, b) => a - b);
const median = (xs) => {
  const s = sorted(xs);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const spread = (xs, digits = 2) =>
  `min ${Math.min(...xs).toFixed(digits)} / median ${median(xs).toFixed(digits)} / max ${Math.max(...xs).toFixed(digits)}`;

const results = [];
function figure(name, value, unit, limit, note) {
  const ok = limit === null || value <= limit;
  results.push({ name, ok });
  const bound = limit === null ? '' : `(limit ${limit}${unit ? ' ' + unit : ''})`;
  console.log(`${name.padEnd(46)} ${value.toFixed(unit === 'MB' ? 3 : 2).padStart(9)} ${unit.padEnd(3)} ${bound}${note ? '  ' + note : ''}`);
}

console.log(`uptime: ${execFileSync('uptime').toString().trim()}`);
console.log(`rounds: ${ROUNDS} (PELMORA_BENCH_ROUNDS)`);

const LINKS = {
  'Fast 4G': { latency: 170, downloadThroughput: 9e6 / 8, uploadThroughput: 9e6 / 8 },
  '1.6 Mbps': { latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 750e3 / 8 },
};

/** A fresh visit (nothing cached) through `link` with a 4x slower CPU: bytes on the wire and ms to the first frame. */
async function throttledVisit(browser, url, link, viewport = { width: 390, height: 844 }) {
  const { context, page } = await openPage(browser, { viewport });
  try {
    await page.cdp.send('Network.enable');
    await page.cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
    await page.cdp.send('Network.emulateNetworkConditions', { offline: false, ...link });
    await page.cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
    const bytes = new Map();
    let counting = true;
    page.cdp.on('Network.loadingFinished', (e) => { if (counting) bytes.set(e.requestId, e.encodedDataLength); });
    await start(page, url);
    counting = false;
    const firstFrame = await page.evaluate(() => pelmoraTest.firstFrameAt);
    return { ms: firstFrame, bytes: [...bytes.values()].reduce((a, b) => a + b, 0) };
  } finally {
    await context.close();
  }
}

/** Median ms between the page's frames over `frames` frames of play, after the first few. */
async function frameTime(browser, url) {
  const { context, page } = await openPage(browser, { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3 });
  try {
    await start(page, url);
    await page.cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
    const result = await page.evaluate((frames) => new Promise((resolve) => {
      const gl = document.getElementById('canvas').getContext('webgl2');
      const pixel = new Uint8Array(4), times = [];
      // The game's frame callback runs first; reading a pixel back here waits until it is drawn.
      function tick() {
        gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
        times.push(performance.now());
        if (times.length < frames + 10) requestAnimationFrame(tick);
        else resolve({ times: times.slice(10), size: [gl.drawingBufferWidth, gl.drawingBufferHeight] });
      }
      requestAnimationFrame(tick);
    }), 90);
    const gaps = result.times.slice(1).map((t, i) => t - result.times[i]);
    return { ms: median(gaps), size: result.size };
  } finally {
    await context.close();
  }
}

const server = await serve();
const browser = await launch();
try {
  const url = server.url;

  // 1. A first visit on throttled links: bytes sent and time to the first frame.
  for (const [name, link] of Object.entries(LINKS)) {
    const visits = [];
    for (let i = 0; i < ROUNDS; ++i) visits.push(await throttledVisit(browser, url + '?data=scratch', link));
    if (name === 'Fast 4G') {
      figure('bytes sent, first visit', visits[0].bytes / 1e6, 'MB', 0.9,
        'all responses as sent (compressed), page to first frame');
    }
    figure(`first frame on ${name}, 4x CPU throttle`, median(visits.map((v) => v.ms)) / 1000, 's',
      name === 'Fast 4G' ? 3 : 8, `${spread(visits.map((v) => v.ms / 1000))} s; ${link.downloadThroughput * 8 / 1e6} Mbit/s, ${link.latency} ms`);
  }

  // 2. A DPR-3 phone (390 x 844 CSS px), 4x CPU throttle: full resolution against the capped buffer,
  // interleaved.
  {
    const full = [], capped = [];
    let sizes;
    for (let i = 0; i < ROUNDS; ++i) {
      const f = await frameTime(browser, url + '?data=scratch&dpr=3');
      const c = await frameTime(browser, url + '?data=scratch');
      full.push(f.ms);
      capped.push(c.ms);
      sizes = `${f.size.join('x')} -> ${c.size.join('x')}`;
    }
    figure('frame at DPR 3, full resolution (before)', median(full), 'ms', null, `${spread(full)} ms`);
    figure('frame at DPR 3, capped buffer (after)', median(capped), 'ms', null, `${spread(capped)} ms; ${sizes}`);
    figure('frame at DPR 3: capped / full', median(capped.map((c, i) => c / full[i])), 'x', 1,
      `per round ${spread(capped.map((c, i) => c / full[i]))}`);
  }

  // 3. Start-up to the first finished frame, interleaved: the page (navigation to a frame read
  // back) against the desktop (process start to a frame read back, before its PNG encode and exit).
  {
    const ratios = [], pages = [], desktops = [];
    const out = path.join(os.tmpdir(), `pelmora-bench-${process.pid}.png`);
    // Round 0 warms both sides (a browser's first context, the desktop's file cache) and is not counted.
    for (let i = 0; i <= ROUNDS; ++i) {
      const { context, page } = await openPage(browser, { viewport: { width: 540, height: 960 } });
      await start(page, url + '?data=scratch');
      const pageMs = await page.evaluate(() => pelmoraTest.firstFrameAt);
      await context.close();
      const run = runNative(['render', '--scene', 'Scenes/Game', '--out', out, '--size', '540x960', '--print-frame-time']);
      const drawn = +/frame drawn at ([\d.]+) ms/.exec(run.out)[1];
      const desktopMs = drawn - run.begin;
      if (i === 0) continue;
      pages.push(pageMs);
      desktops.push(desktopMs);
      ratios.push(pageMs / desktopMs);
    }
    fs.rmSync(out, { force: true });
    figure('start-up to a finished frame: browser / desktop', median(ratios), 'x', 3,
      `per round ${spread(ratios)}; page ${spread(pages, 0)} ms, desktop ${spread(desktops, 0)} ms`);
  }

  // 4. Memory over a 10-level autoplay, drawn: the allocator's peak, beside the initial memory.
  {
    const { context, page } = await openPage(browser, { viewport: { width: 540, height: 960 } });
    await start(page, url + '?autoplay=10&speed=16&data=scratch');
    await waitFor(page, () => pelmoraTest.lines.some((l) => l.startsWith('autoplay ')));
    const mallocPeak = await page.evaluate(() => pelmoraTest.mallocPeak());
    const memory = await page.evaluate(() => pelmoraTest.heapPeak);
    figure("allocator's peak, 10-level autoplay", mallocPeak / 1048576, 'MiB', 96,
      `initial memory 32 MiB; wasm memory grew to ${(memory / 1048576).toFixed(0)} MiB`);
    await context.close();
  }

  // 5. Game logic per frame, no drawing, levels 1-9 on both sides: a 10-level run less a 1-level
  // run over their difference in frames, so start-up and level 0 fall out of both.
  {
    const framesOf = (text) => +/levels played in (\d+) frames/.exec(text)[1];
    const browserRun = async (levels) => {
      const { context, page } = await openPage(browser);
      try {
        await start(page, url + `?autoplay=${levels}&no-render&speed=64&data=scratch`);
        await waitFor(page, () => pelmoraTest.lines.some((l) => l.startsWith('autoplay ')));
        const lines = await page.evaluate(() => pelmoraTest.lines);
        const m = /autoplay won: ([\d.]+) ms in frames/.exec(lines.at(-1));
        if (!m) throw new Error(`the browser's autoplay did not win: ${lines.at(-1)}`);
        return { ms: +m[1], frames: framesOf(lines.find((l) => l.includes('levels played'))) };
      } finally {
        await context.close();
      }
    };
    const nativeRun = (levels) => {
      const r = runNative(['--headless', '--autoplay', '--levels', String(levels), '--no-render']);
      return { ms: r.end - r.begin, frames: framesOf(r.out) };
    };
    const perFrame = (many, few) => (many.ms - few.ms) / (many.frames - few.frames);
    const ratios = [], webs = [], natives = [];
    for (let i = 0; i < ROUNDS; ++i) {
      const web = perFrame(await browserRun(10), await browserRun(1));
      const nat = perFrame(nativeRun(10), nativeRun(1));
      webs.push(web);
      natives.push(nat);
      ratios.push(web / nat);
    }
    figure('game logic per frame: browser / native', median(ratios), 'x', 3,
      `per round ${spread(ratios)}; browser ${spread(webs, 4)} ms, native ${spread(natives, 4)} ms`);
  }
} finally {
  await browser.close();
  await server.stop();
}
console.log(`uptime: ${execFileSync('uptime').toString().trim()}`);
process.exit(results.every((r) => r.ok) ? 0 : 1);
