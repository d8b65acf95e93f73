// The web build (build/web/) in headless Chromium at a phone's viewport, through its real input paths:
// the page reaches the menu and draws it, a whole round is played by touch alone, the save survives a
// reload, the keyboard drives the car, and a browser without WebGL2 gets a clear message.
// Usage: node run_browser_tests.mjs [site folder] ; DERBY_WEB_SCREENSHOTS=dir keeps menu/match/results PNGs.
import { mkdirSync, readdirSync, readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { launch, phonePage, probe, sleep, toCss } from './browser.mjs';
import { serve } from './static_server.mjs';

const site = resolve(process.argv[2] || new URL('../../build/web', import.meta.url).pathname);
const shots = process.env.DERBY_WEB_SCREENSHOTS || '';
if (shots) mkdirSync(shots, { recursive: true });

// --- helpers ---------------------------------------------------------------------------------------

async function openGame(browser, url) {
  const page = await phonePage(browser);
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForFunction(() => window.derbyReady === true, { timeout: 60000 });
  return page;
}

async function waitFor(what, check, timeoutMs, intervalMs = 100) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out after ${timeoutMs / 1000}s waiting for ${what}`);
    await sleep(intervalMs);
  }
}

async function waitState(page, state, timeoutMs) {
  return waitFor(`the "${state}" screen`, async () => (await probe(page))?.state === state, timeoutMs);
}

// The UI object's rectangle once it is shown, interactable (buttons) and has stopped moving: screens
// fade and pop in on real time.
async function settledUi(page, path) {
  let last = null;
  return waitFor(`${path} to settle`, async () => {
    const ui = (await probe(page, path))?.ui;
    const still = ui && ui.w > 0 && ui.interactable !== false && last && ui.x === last.x && ui.y === last.y &&
                  ui.w === last.w && ui.h === last.h;
    last = ui;
    return still ? ui : null;
  }, 20000, 250);
}

async function touch(client, type, points) {
  await client.send('Input.dispatchTouchEvent', {
    type, touchPoints: points.map((p, i) => ({ x: p.x, y: p.y, id: i + 1, radiusX: 4, radiusY: 4, force: 1 })),
  });
}

// Taps the button at `path` (a real touch at its centre) until the game leaves `before` for `after`.
async function tap(page, client, path, before, after) {
  await waitState(page, before, 60000);
  for (let tries = 1; tries <= 6; ++tries) {
    const ui = await settledUi(page, path);
    const at = await toCss(page, ui.x + ui.w / 2, ui.y + ui.h / 2);
    await touch(client, 'touchStart', [at]);
    await sleep(80);
    await touch(client, 'touchEnd', []);
    try {
      await waitState(page, after, 6000);
      return tries;
    } catch {
      const state = (await probe(page)).state;
      if (state !== before) throw new Error(`tapping ${path} left "${before}" for "${state}", not "${after}"`);
    }
  }
  throw new Error(`six taps on ${path} did not lead from "${before}" to "${after}"`);
}

async function savedValues(page) {
  return page.evaluate(() => {
    try {
      const values = JSON.parse(Module.FS.readFile('/data/prefs.json', { encoding: 'utf8' })).values;
      const int = (k) => (values[k] && 'int' in values[k] ? values[k].int : null);
      return { coins: int('Currencycoin'), experience: int('Currencyexp'), level: int('Level') };
    } catch (e) {
      return { error: String(e) };
    }
  });
}

// What the page shows (the browser's own screenshot, shrunk), grouped by colour: the share of the
// menu's button orange, its blues and its sand, and the number of distinct colours (a blank or
// one-colour page has one or two).
async function canvasColours(page) {
  const { width, height } = page.viewport();
  const png = await page.screenshot({ encoding: 'base64', clip: { x: 0, y: 0, width, height, scale: 0.1 } });
  return page.evaluate(async (b64) => {
    const image = new Image();
    image.src = 'data:image/png;base64,' + b64;
    await image.decode();
    const c = document.createElement('canvas');
    c.width = image.width;
    c.height = image.height;
    const g = c.getContext('2d');
    g.drawImage(image, 0, 0);
    const d = g.getImageData(0, 0, c.width, c.height).data;
    let orange = 0, blue = 0, sand = 0;
    const distinct = new Set();
    for (let i = 0; i < d.length; i += 4) {
      const r = d[i], gr = d[i + 1], b = d[i + 2];
      if (r > 200 && gr > 50 && gr < 140 && b < 90) ++orange;
      if (b > 180 && r < 170 && b > r + 40) ++blue;
      if (r > 220 && gr > 140 && gr < 215 && b > 60 && b < 190) ++sand;
      distinct.add((r >> 4) << 8 | (gr >> 4) << 4 | (b >> 4));
    }
    const n = d.length / 4;
    return { orange: orange / n, blue: blue / n, sand: sand / n, distinct: distinct.size, size: `${c.width}x${c.height}` };
  }, png);
}

async function screenshot(page, name) {
  // About the desktop screenshots' size (540 px wide) rather than the phone's 1082 pixels.
  const { width, height } = page.viewport();
  if (shots) await page.screenshot({ path: join(shots, name + '.png'), clip: { x: 0, y: 0, width, height, scale: 540 / 1082 } });
}

const distance = (a, b) => Math.hypot(a.x - b.x, a.z - b.z);

// --- the tests ---------------------------------------------------------------------------------------

const { server, url } = await serve(site);
const browser = await launch();
let roundPage = null;
const tests = [];
const test = (name, fn) => tests.push({ name, fn });

test('page_reaches_the_menu_and_draws_it', async () => {
  const page = await openGame(browser, url);
  await waitFor('the menu\'s state line', async () => page.lines.some((l) => l.includes('[StateManager] State : menu')), 20000);
  const size = await probe(page);
  if (size.width !== Math.round(412 * 2.625) || size.height !== Math.round(915 * 2.625))
    throw new Error(`the canvas draws ${size.width}x${size.height}, not the viewport times devicePixelRatio`);
  await settledUi(page, 'MenuView/SafeArea/LaunchButton');
  const colours = await canvasColours(page);
  if (colours.distinct < 40 || colours.orange < 0.02 || colours.blue < 0.02 || colours.sand < 0.05)
    throw new Error('the menu is not on the canvas: ' + JSON.stringify(colours));
  await screenshot(page, 'web-menu');
  // Haptics go to navigator.vibrate, which this Chromium has.
  if (!(await probe(page)).vibration) throw new Error('the game did not find navigator.vibrate as its haptics device');
  await page.close();
});

test('a_whole_round_by_touch_alone', async () => {
  const page = roundPage = await openGame(browser, url);
  const client = await page.createCDPSession();
  await tap(page, client, 'MenuView/SafeArea/LaunchButton', 'menu', 'garage');
  // Browsers start audio only from a gesture: the first tap opened the OpenAL device on Web Audio.
  await waitFor('sound after the first tap', async () => page.lines.some((l) => l.includes('[OpenAL] Playing on')), 5000)
    .catch(() => { throw new Error('no sound device after the first tap:\n' + page.lines.slice(-10).join('\n')); });
  await tap(page, client, 'GarageView/All/PlayButton', 'garage', 'game');
  // The stick reads the pointer's offset from its base: press there once the HUD has popped in.
  await waitFor('the stick', async () => (await probe(page, 'InGameView/VirtualStick'))?.ui?.w > 0, 30000);
  await sleep(1500);
  const stick = (await probe(page, 'InGameView/VirtualStick')).ui;
  const start = (await probe(page)).player;
  // Full deflection towards the first arena's opening over the cliff (the desktop round's drag, from the
  // stick's centre: 56 px right and 21 px up at 540 px wide), held until the round is decided.
  const scale = (await probe(page)).width / 540 * 1.5;
  const centre = { x: stick.x + stick.w / 2, y: stick.y + stick.h / 2 };
  const from = await toCss(page, centre.x, centre.y);
  await touch(client, 'touchStart', [from]);
  for (let step = 1; step <= 6; ++step) {
    await sleep(50);
    await touch(client, 'touchMove', [await toCss(page, centre.x + 56 * scale * step / 6, centre.y - 21 * scale * step / 6)]);
  }
  let farthest = 0, shot = false;
  await waitFor('the round to be decided', async () => {
    const now = await probe(page);
    if (now.player && start) farthest = Math.max(farthest, distance(now.player, start));
    if (!shot && farthest > 4) {
      shot = true;
      await screenshot(page, 'web-match');
    }
    return now.state !== 'game';
  }, 600000, 200);
  await touch(client, 'touchEnd', []);
  if (farthest < 4) throw new Error(`the car moved only ${farthest.toFixed(2)} m under the stick`);
  const state = (await probe(page)).state;
  if (state !== 'success') throw new Error(`the round ended on "${state}", not the results`);
  await settledUi(page, 'SuccessView/NextButton/PlayButton');
  await screenshot(page, 'web-results');
  await tap(page, client, 'SuccessView/NextButton/PlayButton', 'success', 'menu');
  // The collected coins are saved, and the save is written to IndexedDB after it.
  let saved = null;
  await waitFor('the round\'s coins in the save', async () => {
    saved = await savedValues(page);
    return saved.coins > 0 && saved.level >= 1;
  }, 15000).catch(() => { throw new Error('the round left no coins in the save: ' + JSON.stringify(saved)); });
  await waitFor('the save to reach IndexedDB', async () => (await probe(page)).saved_to_indexeddb, 15000);
});

test('a_reload_keeps_the_coins_and_the_level', async () => {
  if (!roundPage) throw new Error('needs the round of the previous test');
  const page = roundPage;
  const before = await savedValues(page);
  if (!(before.coins > 0)) throw new Error('nothing to keep: ' + JSON.stringify(before));
  await page.reload({ waitUntil: 'load' });
  await page.waitForFunction(() => window.derbyReady === true, { timeout: 60000 });
  await waitState(page, 'menu', 20000);
  const after = await savedValues(page);
  if (!(await probe(page)).persistent) throw new Error('the page did not get IndexedDB');
  if (after.coins !== before.coins || after.level !== before.level || after.experience !== before.experience)
    throw new Error(`before the reload ${JSON.stringify(before)}, after ${JSON.stringify(after)}`);
  await page.close();
});

test('a_hidden_page_pauses_the_game', async () => {
  const page = await openGame(browser, url);
  await waitState(page, 'menu', 20000);
  // What a phone's browser does when the player switches apps: the document becomes hidden.
  const setHidden = (hidden) => page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  await setHidden(true);
  if (!(await probe(page)).paused) throw new Error('the game did not pause when the page was hidden');
  await setHidden(false);
  if ((await probe(page)).paused) throw new Error('the game stayed paused when the page came back');
  await page.close();
});

test('the_support_link_opens_in_a_new_tab', async () => {
  const page = await openGame(browser, url);
  const client = await page.createCDPSession();
  await waitState(page, 'menu', 20000);
  const tapAt = async (path) => {
    const ui = await settledUi(page, path);
    const at = await toCss(page, ui.x + ui.w / 2, ui.y + ui.h / 2);
    await touch(client, 'touchStart', [at]);
    await sleep(80);
    await touch(client, 'touchEnd', []);
  };
  await tapAt('MenuView/SafeArea/SettingsButton');
  // Every address the page hands to window.open, and every tab the browser opens.
  await page.evaluate(() => {
    window.derbyOpened = [];
    const open = window.open.bind(window);
    window.open = (...args) => (window.derbyOpened.push(String(args[0])), open(...args));
  });
  const tabs = [];
  const onTab = (target) => target.type() === 'page' && tabs.push(target);
  browser.on('targetcreated', onTab);
  try {
    await tapAt('SettingsView/PopUp/Content/SupportButton');
    const opened = await waitFor('the support address', async () => (await page.evaluate(() => window.derbyOpened))[0], 10000);
    if (!/^https:\/\/support\.derby-game\.example\//.test(opened)) throw new Error('opened ' + opened);
    await waitFor('a new tab', async () => tabs.length > 0, 10000);
  } finally {
    browser.off('targetcreated', onTab);
  }
  for (const t of tabs) await (await t.page())?.close();
  await page.close();
});

test('a_damaged_save_gives_a_fresh_game_and_says_so', async () => {
  const page = await openGame(browser, url);
  await waitState(page, 'menu', 20000);
  // Both the save and its previous version broken, written to IndexedDB as the game writes them.
  await page.evaluate(() => new Promise((resolve, reject) => {
    Module.FS.writeFile('/data/prefs.json', '{"format": "derby-prefs", "values": {"Currencycoin": ');
    Module.FS.writeFile('/data/prefs.json.prev', 'not json at all');
    Module.FS.syncfs(false, (err) => (err ? reject(err) : resolve()));
  }));
  page.lines.length = 0;
  await page.reload({ waitUntil: 'load' });
  await page.waitForFunction(() => window.derbyReady === true, { timeout: 60000 });
  await waitState(page, 'menu', 20000);
  if (!page.lines.some((l) => l.includes('[Prefs] Damaged preferences file')))
    throw new Error('no console message about the damaged save:\n' + page.lines.slice(0, 20).join('\n'));
  await settledUi(page, 'MenuView/SafeArea/LaunchButton');
  const colours = await canvasColours(page);
  if (colours.distinct < 40) throw new Error('a blank page after the damaged save: ' + JSON.stringify(colours));
  const saved = await savedValues(page);
  if (saved.coins > 0) throw new Error('coins from the damaged save: ' + JSON.stringify(saved));
  await page.close();
});

test('the_keyboard_drives_the_car', async () => {
  const page = await openGame(browser, url);
  const client = await page.createCDPSession();
  await tap(page, client, 'MenuView/SafeArea/LaunchButton', 'menu', 'garage');
  await tap(page, client, 'GarageView/All/PlayButton', 'garage', 'game');
  // Held from the countdown on, as a player would; the car starts when the round does.
  const start = (await probe(page)).player;
  await page.keyboard.down('ArrowUp');
  let moved = 0;
  try {
    await waitFor('the car to drive under ArrowUp', async () => {
      moved = distance((await probe(page)).player, start);
      return moved > 4;
    }, 300000, 200);
  } finally {
    await page.keyboard.up('ArrowUp');
  }
  await page.close();
});

test('without_webgl2_the_page_says_so', async () => {
  const plain = await launch(['--disable-webgl2']);
  try {
    const page = await phonePage(plain);
    await page.goto(url, { waitUntil: 'load' });
    const text = await waitFor('the message', () => page.evaluate(() => {
      const m = document.getElementById('message');
      return m && !m.classList.contains('hidden') && m.offsetHeight > 0 ? m.textContent : '';
    }), 20000);
    if (!/WebGL 2/.test(text)) throw new Error('the message does not name WebGL 2: ' + text);
    if (await page.evaluate(() => typeof window.Module !== 'undefined'))
      throw new Error('the game was loaded although it cannot run');
  } finally {
    await plain.close();
  }
});

// CPU seconds used by a process tree so far (live processes and the children they have reaped), from
// /proc: Chromium's renderer and GPU processes do most of the work and are not this process's children.
function treeCpuSeconds(rootPid) {
  const stats = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^[0-9]+$/.test(name)) continue;
    try {
      const text = readFileSync(`/proc/${name}/stat`, 'utf8');
      const fields = text.slice(text.lastIndexOf(')') + 2).split(' ');
      stats.set(Number(name), { ppid: Number(fields[1]), ticks: Number(fields[11]) + Number(fields[12]) + Number(fields[13]) + Number(fields[14]) });
    } catch { /* gone meanwhile */ }
  }
  const inTree = (pid) => { for (let p = pid, hops = 0; p > 1 && hops < 64; p = stats.get(p)?.ppid ?? 0, ++hops) if (p === rootPid) return true; return false; };
  let ticks = 0;
  for (const [pid, s] of stats) if (inTree(pid)) ticks += s.ticks;
  return ticks / 100;  // USER_HZ
}

let failed = 0, ran = 0;
const only = process.env.DERBY_WEB_ONLY ? new RegExp(process.env.DERBY_WEB_ONLY) : null;
for (const { name, fn } of tests) {
  if (only && !only.test(name)) continue;
  ++ran;
  const start = Date.now();
  try {
    await fn();
    console.log(`ok   ${name} (${((Date.now() - start) / 1000).toFixed(1)} s)`);
  } catch (e) {
    ++failed;
    console.log(`FAIL ${name}: ${e.message}`);
  }
}
const chromiumCpu = treeCpuSeconds(browser.process().pid);
const ownCpu = process.cpuUsage();
console.log(`cpu: chromium ${chromiumCpu.toFixed(1)} s, the test runner ${((ownCpu.user + ownCpu.system) / 1e6).toFixed(1)} s`);
await browser.close();
server.close();
// The closing line in the form CI reads: "N passed, N failed".
console.log(`browser: ${ran - failed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
