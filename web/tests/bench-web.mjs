// Figures of the browser build, measured in one run beside the native build (`make bench-web`):
// download size, start-up to the first drawn frame, wasm memory over a 10-level autoplay, and game
// logic per frame. Prints each figure with its limit; exit status 1 when one is over.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { repo, serve, launch, openPage, start, waitFor } from './harness.mjs';

const native = path.join(repo, 'build/release/pelmora');
if (!fs.existsSync(native)) throw new Error(`${native} is missing; scripts/bench-web builds it`);

function timed(args) {
  const data = fs.mkdtempSync(path.join(os.tmpdir(), 'pelmora-bench-'));
  const begin = process.hrtime.bigint();
  const out = execFileSync(native, args, {
    env: { ...process.env, PELMORA_DATA_DIR: data, SDL_VIDEODRIVER: 'offscreen' },
    stdio: ['ignore', 'pipe', 'pipe'],
  }).toString();
  const ms = Number(process.hrtime.bigint() - begin) / 1e6;
  fs.rmSync(data, { recursive: true, force: true });
  return { ms, out };
}
const best = (n, f) => Math.min(...Array.from({ length: n }, f));

const results = [];
function figure(name, value, unit, limit, note) {
  results.push({ name, value, unit, limit, ok: value <= limit });
  console.log(`${name.padEnd(44)} ${value.toFixed(2).padStart(9)} ${unit.padEnd(3)} (limit ${limit}${unit ? ' ' + unit : ''})${note ? '  ' + note : ''}`);
}

// 1. Download: the .wasm and the asset bundle, gzip-compressed as a server would send them.
const web = path.join(repo, 'build/web');
const gz = (f) => zlib.gzipSync(fs.readFileSync(path.join(web, f)), { level: 9 }).length;
const download = gz('pelmora.wasm') + gz('pelmora.data');
figure('download (.wasm + bundle, gzip)', download / 1e6, 'MB', 6,
  `wasm ${(gz('pelmora.wasm') / 1e6).toFixed(2)} MB, bundle ${(gz('pelmora.data') / 1e6).toFixed(2)} MB, js ${(gz('pelmora.js') / 1e6).toFixed(2)} MB`);

const server = await serve();
const browser = await launch();
try {
  // 2. Start-up: page navigation to the first drawn frame, against the desktop's headless start-up
  // (process start to its first frame written: `pelmora render` of the game scene).
  const out = path.join(os.tmpdir(), `pelmora-bench-${process.pid}.png`);
  const desktopStart = best(3, () => timed(['render', '--scene', 'Scenes/Game', '--out', out, '--size', '540x960']).ms);
  let pageStart = Infinity;
  for (let i = 0; i < 3; ++i) {
    const { context, page } = await openPage(browser, { viewport: { width: 540, height: 960 } });
    await start(page, server.url + '?data=scratch');
    pageStart = Math.min(pageStart, await page.evaluate(() => pelmoraTest.firstFrameAt));
    await context.close();
  }
  figure('start-up: browser / desktop headless', pageStart / desktopStart, 'x', 3,
    `page ${pageStart.toFixed(0)} ms, desktop ${desktopStart.toFixed(0)} ms`);

  // 3. Memory: wasm heap over a 10-level autoplay, drawn.
  {
    const { context, page } = await openPage(browser, { viewport: { width: 540, height: 960 } });
    await start(page, server.url + '?autoplay=10&speed=16&data=scratch');
    await waitFor(page, () => pelmoraTest.lines.some((l) => l.startsWith('autoplay ')));
    const peak = await page.evaluate(() => pelmoraTest.heapPeak);
    const mallocPeak = await page.evaluate(() => pelmoraTest.mallocPeak());
    figure('wasm heap peak, 10-level autoplay', peak / 1048576, 'MiB', 96,
      `memory size; the allocator's peak footprint ${(mallocPeak / 1048576).toFixed(1)} MiB (initial memory 32 MiB)`);
    await context.close();
  }

  // 4. Game logic per frame, no drawing: the browser's autoplay times its frames alone (the page
  // waits for the browser's frame callback between batches); natively, the time of a 15-level run
  // minus a 5-level run over their difference in frames takes the process start-up out.
  {
    const nativeRun = (levels) => {
      const args = ['--headless', '--autoplay', '--levels', String(levels), '--no-render'];
      const frames = +/levels played in (\d+) frames/.exec(timed(args).out)[1];
      return { frames, ms: best(3, () => timed(args).ms) };
    };
    const few = nativeRun(5), many = nativeRun(15);
    const nativePerFrame = (many.ms - few.ms) / (many.frames - few.frames);
    let webPerFrame = Infinity;
    for (let i = 0; i < 2; ++i) {
      const { context, page } = await openPage(browser);
      await start(page, server.url + '?autoplay=10&no-render&speed=64&data=scratch');
      await waitFor(page, () => pelmoraTest.lines.some((l) => l.startsWith('autoplay ')));
      const lines = await page.evaluate(() => pelmoraTest.lines);
      const m = /autoplay won: ([\d.]+) ms in frames/.exec(lines.at(-1));
      if (!m) throw new Error(`the browser's autoplay did not win: ${lines.at(-1)}`);
      const frames = +/levels played in (\d+) frames/.exec(lines.find((l) => l.includes('levels played')))[1];
      webPerFrame = Math.min(webPerFrame, +m[1] / frames);
      await context.close();
    }
    figure('game logic per frame: browser / native', webPerFrame / nativePerFrame, 'x', 3,
      `browser ${webPerFrame.toFixed(4)} ms, native ${nativePerFrame.toFixed(4)} ms`);
  }
} finally {
  await browser.close();
  server.stop();
}
process.exit(results.every((r) => r.ok) ? 0 : 1);
