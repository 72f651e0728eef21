// The browser's saved progress against hostile neighbours in localStorage and against a second
// tab of the game. Run by `make test-web`.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { LONG, serve, launch, openPage, start, waitFor } from './harness.mjs';

const NS = '/data/settings.json/';
const RECORD = NS + 'pelmora_key_01';
const record = (level) => JSON.stringify({ string: `{"level":${level},"cash":0,"sfx":true,"vibration":true}` });
const storedLevel = async (page) =>
  JSON.parse(JSON.parse(await page.evaluate((k) => localStorage.getItem(k), RECORD)).string).level;
const allItems = (page) =>
  page.evaluate(() => Object.fromEntries(Object.keys(localStorage).map((k) => [k, localStorage.getItem(k)])));

let server, browser;
before(async () => {
  server = await serve();
  browser = await launch();
});
after(async () => {
  await browser?.close();
  server?.stop();
});

// Each neighbour sits beside a good level-50 record. Unreadable ones are kept aside, byte for
// byte, under "/data/settings.json.corrupt-<time>/<key>"; readable ones stay as they are.
const neighbours = [
  { what: 'an item named exactly the namespace', name: NS, text: 'not json', aside: '' },
  { what: 'a value holding a NUL', name: NS + 'note', text: '{"string":"a\u0000b"', aside: 'note' },
  { what: 'a name holding a NUL', name: NS + 'odd\u0000name', text: '{"int":3}', kept: true },
  { what: 'a name that is only a NUL past the namespace', name: NS + '\u0000', text: '\u0000', aside: '\u0000' },
];

for (const n of neighbours) {
  test(`the saved level survives ${n.what}, and the next win stores 51`, { timeout: LONG }, async () => {
    const { context, page } = await openPage(browser);
    try {
      await page.goto(server.url + 'manifest.webmanifest');  // same origin, no game: seed the storage
      await page.evaluate(([items]) => items.forEach(([k, v]) => localStorage.setItem(k, v)),
        [[[RECORD, record(50)], [n.name, n.text]]]);
      await start(page, server.url + '?autoplay=1&speed=16');
      await waitFor(page, () => pelmoraTest.lines.some((l) => l.startsWith('autoplay ')));
      assert.match((await page.evaluate(() => pelmoraTest.lines))[0], /^level 50: Success/);
      assert.equal(await storedLevel(page), 51);

      const items = await allItems(page);
      if (n.kept) {
        assert.equal(items[n.name], n.text);
      } else {
        assert.equal(items[n.name], undefined, 'moved out of the namespace');
        const aside = Object.keys(items).filter((k) => /^\/data\/settings\.json\.corrupt-\d{8}-\d{6}\//.test(k));
        assert.equal(aside.length, 1, Object.keys(items).join(', '));
        assert.equal(aside[0].replace(/^\/data\/settings\.json\.corrupt-[^/]*\//, ''), n.aside);
        assert.equal(items[aside[0]], n.text);
        const warnings = page.consoleLines.filter((l) => l.type === 'warning' && l.text.includes('unreadable'));
        assert.equal(warnings.length, 1, JSON.stringify(page.consoleLines));
      }
      assert.deepEqual(page.problems(), []);
    } finally {
      await context.close();
    }
  });
}

test('a second tab does not save over the progress another tab saved after it started', { timeout: LONG }, async () => {
  const { context, page: b } = await openPage(browser);
  try {
    await b.goto(server.url + 'manifest.webmanifest');
    await b.evaluate(([k, v]) => localStorage.setItem(k, v), [RECORD, record(50)]);
    await start(b, server.url);
    assert.equal(await b.evaluate(() => pelmoraTest.level()), 50);

    // Tab A wins two levels while B sits on the main screen.
    const a = await context.newPage();
    await start(a, server.url + '?autoplay=2&speed=16');
    await waitFor(a, () => pelmoraTest.lines.some((l) => l.startsWith('autoplay ')));
    assert.equal(await storedLevel(b), 52);

    // B's Page Up would store 51: refused, said once, and B plays on from memory.
    const errors = [];
    b.on('console', (m) => m.type() === 'error' && errors.push(m.text()));
    await b.bringToFront();
    await b.keyboard.press('PageUp');
    await waitFor(b, () => pelmoraTest.level() === 51);
    await b.keyboard.press('PageUp');
    await waitFor(b, () => pelmoraTest.level() === 52);
    assert.equal(await storedLevel(b), 52);
    assert.deepEqual(errors, [
      "[error] Settings are not saved to the browser's storage (/data/settings.json/): another tab of this " +
        'game saved to it after this one read it; this tab keeps its changes in memory only',
    ]);

    // A fresh start reads A's progress and saves again.
    await start(b, server.url);
    assert.equal(await b.evaluate(() => pelmoraTest.level()), 52);
    await b.keyboard.press('PageUp');
    await waitFor(b, () => pelmoraTest.level() === 53);
    await waitFor(b, (k) => JSON.parse(JSON.parse(localStorage.getItem(k)).string).level === 53, RECORD);
  } finally {
    await context.close();
  }
});
