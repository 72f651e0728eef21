// The game's files arriving badly: a missing or cut pelmora.data is a clear message with a
// reload button, never a page left loading or a game without its labels. Run by `make test-web`.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { LONG, repo, serve, launch, openPage, waitFor } from './harness.mjs';

let server, browser;
before(async () => {
  server = await serve();
  browser = await launch();
});
after(async () => {
  await browser?.close();
  server?.stop();
});

// The bundle as the build linked it; the site serves it under a hashed name.
const data = fs.readFileSync(path.join(repo, 'build/wasm/web/raw/pelmora.data'));
const cases = [
  { what: 'missing', answer: { status: 404, body: 'not here' }, message: /pelmora\.[0-9a-f]+\.data\) could not be downloaded \(HTTP 404/ },
  { what: 'cut short', answer: { status: 200, body: data.subarray(0, Math.floor(data.length * 0.8)) },
    message: /pelmora\.data\) arrived incomplete or damaged: \/\S+ is \d+ bytes of \d+\. Reload the page/ },
  { what: 'damaged', answer: { status: 200, body: Buffer.from(data).fill(0x20, 1000, 1010) },
    message: /pelmora\.data\) arrived incomplete or damaged: \/\S+ is damaged/ },
];

for (const c of cases) {
  test(`a ${c.what} pelmora.data is a message with a reload button that mends it`, { timeout: LONG }, async () => {
    const { context, page } = await openPage(browser);
    try {
      await page.route('**/pelmora.*.data', (r) => r.fulfill({ ...c.answer, contentType: 'application/octet-stream' }));
      await page.goto(server.url + '?data=scratch');
      await waitFor(page, () => window.pelmoraTest && pelmoraTest.failure !== null);
      assert.match(await page.textContent('#message'), c.message);
      assert.ok(await page.isVisible('#message button'));
      assert.ok(!(await page.isVisible('#loading')));
      assert.equal(await page.evaluate(() => pelmoraTest.ready), false, 'the game did not start');

      await page.unroute('**/pelmora.*.data');
      await Promise.all([page.waitForNavigation(), page.click('#message button')]);
      await waitFor(page, () => window.pelmoraTest && (pelmoraTest.ready || pelmoraTest.failure));
      assert.equal(await page.evaluate(() => pelmoraTest.failure), null);
    } finally {
      await context.close();
    }
  });
}
