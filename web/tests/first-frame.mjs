// The browser's first frame beside a native program, for bench/startup_vs_minimal.sh: in each
// round the page of build/web is opened fresh (navigation to its first frame read back, as the
// page stamps it) and then the native command is run (process start to exit); the line printed
// has min / median / max of the per-round ratios page / native, and the medians of both.
//   node web/tests/first-frame.mjs ROUNDS COMMAND [ARGS...]
import { execFileSync } from 'node:child_process';
import { serve, launch, openPage, start } from './harness.mjs';

const [roundsArg, ...command] = process.argv.slice(2);
const rounds = Number(roundsArg);
if (!Number.isInteger(rounds) || rounds < 1 || command.length === 0) {
  console.error('usage: node web/tests/first-frame.mjs ROUNDS COMMAND [ARGS...]');
  process.exit(2);
}

function nativeMs() {
  const begin = process.hrtime.bigint();
  execFileSync(command[0], command.slice(1), { stdio: 'ignore' });
  return Number(process.hrtime.bigint() - begin) / 1e6;
}

async function pageMs(browser, url) {
  const { context, page } = await openPage(browser, { viewport: { width: 540, height: 960 } });
  try {
    await start(page, url + '?data=scratch');
    return await page.evaluate(() => pelmoraTest.firstFrameAt);
  } finally {
    await context.close();
  }
}

const server = await serve();
const browser = await launch();
const pages = [], natives = [], ratios = [];
try {
  // Round 0 warms both sides (the browser's first context, the file cache) and is not counted.
  for (let i = 0; i <= rounds; ++i) {
    const p = await pageMs(browser, server.url);
    const n = nativeMs();
    if (i === 0) continue;
    pages.push(p);
    natives.push(n);
    ratios.push(p / n);
  }
} finally {
  await browser.close();
  await server.stop();
}
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor((xs.length - 1) / 2)];
console.log(
  `  browser (page to a finished frame, SwiftShader): ${Math.min(...ratios).toFixed(2)} / ` +
    `${median(ratios).toFixed(2)} / ${Math.max(...ratios).toFixed(2)}x ` +
    `(page ${median(pages).toFixed(1)} ms, minimal ${median(natives).toFixed(1)} ms, medians)`);
