// Speed of the web build beside the native game, in one run (paired, medians):
//  - transfer size of the site (every file of build/web/), raw and gzip -9;
//  - time from navigation to the first menu frame in headless Chromium at a phone's viewport
//    (native: `derby --screenshot` of the first frame, process start to exit);
//  - frames per second of a twenty-car match (level 16) on SwiftShader at 412x915 CSS px, DPR 2.625
//    (1082x2402 pixels), and the native renderer benchmark of the same match on llvmpipe at 1082x2402.
// Usage: node bench/web_bench.mjs [pairs]  (after scripts/web-build.sh and the release build)
import { execFileSync } from 'node:child_process';
import { readdirSync, readFileSync, statSync, mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { gzipSync } from 'node:zlib';
import { launch, phone, probe, sleep } from '../tests/web/browser.mjs';
import { serve } from '../tests/web/static_server.mjs';

const root = resolve(new URL('..', import.meta.url).pathname);
const site = join(root, 'build/web');
const native = join(root, 'build/release');
const pairs = Number(process.argv[2] || 3);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const mb = (bytes) => (bytes / 1048576).toFixed(2) + ' MB';

// --- transfer size ---
let raw = 0, gz = 0;
const files = [];
for (const name of readdirSync(site)) {
  const path = join(site, name);
  if (!statSync(path).isFile()) continue;
  const body = readFileSync(path);
  const packed = gzipSync(body, { level: 9 }).length;
  raw += body.length;
  gz += packed;
  files.push(`${name} ${body.length} / ${packed}`);
}
console.log(`transfer: ${mb(raw)} raw, ${mb(gz)} gzip -9 (${files.join(', ')})`);

const { server, url } = await serve(site);
const browser = await launch();

async function webTimeToMenu() {
  const context = await browser.createBrowserContext();  // fresh storage: a first visit
  const page = await context.newPage();
  await page.emulate(phone);
  await page.goto(url, { waitUntil: 'domcontentloaded' });
  await page.waitForFunction(() => window.derbyReady === true &&
    JSON.parse(Module.ccall('derby_probe', 'string', ['string'], [''])).state === 'menu' &&
    JSON.parse(Module.ccall('derby_probe', 'string', ['string'], [''])).frames >= 1, { polling: 'raf', timeout: 60000 });
  const ms = await page.evaluate(() => performance.now());
  await context.close();
  return ms;
}

function nativeTimeToMenu() {
  const dir = mkdtempSync(join(tmpdir(), 'derby-bench-'));
  const start = process.hrtime.bigint();
  execFileSync(join(native, 'derby'), ['--screenshot', join(dir, 'menu.png'), '--frames', '1', '--data-dir', dir],
               { stdio: 'ignore', env: { ...process.env, SDL_VIDEODRIVER: 'offscreen', ALSOFT_DRIVERS: 'null' } });
  return Number(process.hrtime.bigint() - start) / 1e6;
}

async function webMatchFps(scale) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.emulate({ ...phone, viewport: { ...phone.viewport, deviceScaleFactor: scale } });
  await page.goto(url + '?bench=match20', { waitUntil: 'load' });
  await page.waitForFunction(() => window.derbyReady === true, { timeout: 60000 });
  await sleep(9000);  // through the countdown into the running match
  const a = await probe(page);
  const t0 = Date.now();
  await sleep(10000);
  const b = await probe(page);
  const fps = (b.frames - a.frames) / ((Date.now() - t0) / 1000);
  await context.close();
  return { fps, cars: b.cars_alive, size: `${b.width}x${b.height}` };
}

function nativeMatchFps(size) {
  const out = execFileSync(join(native, 'derby_bench'), ['--benchmark_filter=BM_GlMatchFrame20Cars', '--benchmark_format=json'],
                           { env: { ...process.env, DERBY_BENCH_SIZE: size, SDL_VIDEODRIVER: 'offscreen' }, maxBuffer: 1 << 24 });
  const run = JSON.parse(out.toString()).benchmarks[0];
  return { fps: 1000 / run.real_time, cars: run.cars_alive, renderer: run.label };
}

const menuWeb = [], menuNative = [], fpsWeb = [], fpsNative = [], fpsWebDpr1 = [];
let cars = '', renderer = '';
for (let i = 0; i < pairs; ++i) {
  menuWeb.push(await webTimeToMenu());
  menuNative.push(nativeTimeToMenu());
  const w = await webMatchFps(phone.viewport.deviceScaleFactor);
  const n = nativeMatchFps('1082x2402');
  fpsWeb.push(w.fps);
  fpsNative.push(n.fps);
  fpsWebDpr1.push((await webMatchFps(1)).fps);
  cars = `web ${w.cars} cars alive at the end, native ${n.cars}`;
  renderer = n.renderer;
  console.log(`pair ${i + 1}: menu web ${menuWeb[i].toFixed(0)} ms / native ${menuNative[i].toFixed(0)} ms; ` +
              `match fps web ${w.fps.toFixed(1)} (${w.size}) / native ${n.fps.toFixed(1)}; web at DPR 1 ${fpsWebDpr1[i].toFixed(1)}`);
}
console.log(`time to the first menu frame (median of ${pairs}): web ${median(menuWeb).toFixed(0)} ms, native ${median(menuNative).toFixed(0)} ms`);
console.log(`20-car match at 1082x2402 (median of ${pairs}): web on SwiftShader ${median(fpsWeb).toFixed(1)} fps, ` +
            `native on ${renderer} ${median(fpsNative).toFixed(1)} fps; web at 412x915 (DPR 1) ${median(fpsWebDpr1).toFixed(1)} fps (${cars})`);
await browser.close();
server.close();
