// Debian's Chromium, headless, with WebGL2 on the SwiftShader software rasteriser, and a page set up as
// a phone: 412x915 CSS pixels at devicePixelRatio 2.625, touch, a mobile user agent.
import puppeteer from 'puppeteer-core';

export const chromiumPath = process.env.DERBY_CHROMIUM || '/usr/bin/chromium';
export const phone = {
  viewport: { width: 412, height: 915, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true },
  userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) ' +
             'Chrome/156.0.0.0 Mobile Safari/537.36',
};

export async function launch(extraArgs = []) {
  return puppeteer.launch({
    executablePath: chromiumPath,
    headless: true,
    args: ['--headless=new', '--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
           '--autoplay-policy=no-user-gesture-required', ...extraArgs],
  });
}

// A phone page whose console lines are collected in page.lines.
export async function phonePage(browser) {
  const page = await browser.newPage();
  await page.emulate(phone);
  page.lines = [];
  page.on('console', (m) => page.lines.push(m.text()));
  page.on('pageerror', (e) => page.lines.push('pageerror: ' + e.message));
  return page;
}

// The running game's answer (see derby_probe in web/main.cpp), with `ui` for the UI object at `path`.
export async function probe(page, path = '') {
  return page.evaluate((p) => {
    if (!window.derbyReady) return null;
    return JSON.parse(Module.ccall('derby_probe', 'string', ['string'], [p]));
  }, path);
}

// Engine pixels (origin top left) to the page's CSS pixels.
export async function toCss(page, x, y) {
  return page.evaluate((px, py) => {
    const c = document.getElementById('canvas');
    const r = c.getBoundingClientRect();
    return { x: r.left + px * r.width / c.width, y: r.top + py * r.height / c.height };
  }, x, y);
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
