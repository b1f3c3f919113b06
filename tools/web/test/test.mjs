// make test-web: the browser build played in the machine's Chromium (Debian's, headless) as a
// phone: a 390x844 screen with touch. Each check prints one line; the last line counts them.
//   node tools/web/test/test.mjs [--dir build-web] [--shots DIR] [--chromium /usr/bin/chromium]
// Screenshots of what was checked go to --shots (default: DIR/test-shots).
import { chromium } from 'playwright-core';
import { mkdtempSync, mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { startServer } from '../serve.mjs';

const opts = { dir: 'build-web', shots: '', chromium: '/usr/bin/chromium' };
const argv = process.argv.slice(2);
for (let i = 0; i < argv.length; i += 2) {
  const key = argv[i].replace(/^--/, '');
  if (!(key in opts) || argv[i + 1] === undefined) {
    console.error(`test-web: unknown option ${argv[i]}\nusage: test.mjs [--dir DIR] [--shots DIR] [--chromium PATH]`);
    process.exit(2);
  }
  opts[key] = argv[i + 1];
}
opts.dir = resolve(opts.dir);
opts.shots = resolve(opts.shots || join(opts.dir, 'test-shots'));
mkdirSync(opts.shots, { recursive: true });

const PHONE = { width: 390, height: 844 };
const FIRST_FRAME_BUDGET_MS = 3000;
const AUTOPLAY_TIMEOUT_MS = 240000;

let passed = 0, failed = 0;
function check(name, ok, detail = '') {
  if (ok) passed++; else failed++;
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${name}${detail ? ` (${detail})` : ''}`);
  return ok;
}

// A fresh browser profile each time: nothing saved from an earlier run. The flags keep Chromium
// from reaching out to the network on its own; its sandbox is off only for root, which it refuses.
async function openBrowser(profile, pixelRatio = 1) {
  return chromium.launchPersistentContext(profile, {
    executablePath: opts.chromium,
    headless: true,
    chromiumSandbox: process.getuid?.() !== 0,
    args: ['--disable-quic', '--no-first-run', '--disable-background-networking', '--disable-component-update',
      '--disable-sync', '--disable-default-apps', '--mute-audio'],
    viewport: PHONE, hasTouch: true, isMobile: true, deviceScaleFactor: pixelRatio,
  });
}

// Every console line of the page, and its errors.
function watch(page, log) {
  page.on('console', (m) => log.push({ type: m.type(), text: m.text() }));
  page.on('pageerror', (e) => log.push({ type: 'pageerror', text: String(e) }));
}
const errorsIn = (log) => log.filter((m) => m.type === 'error' || m.type === 'pageerror').map((m) => m.text);

async function waitForLine(page, log, pattern, timeout) {
  const found = () => log.find((m) => pattern.test(m.text));
  const end = Date.now() + timeout;
  while (!found() && Date.now() < end) await page.waitForTimeout(100);
  return found()?.text;
}

async function firstFrame(page) {
  await page.waitForFunction(() => window.springfistFirstFrameMs !== undefined, null, { timeout: 30000 });
  return page.evaluate(() => window.springfistFirstFrameMs);
}

// Animation frames the page got in `ms` (the game draws one in each).
const frameRate = (page, ms) => page.evaluate((ms) => new Promise((done) => {
  let n = 0;
  const start = performance.now();
  const step = (t) => { n++; if (t - start < ms) requestAnimationFrame(step); else done((n - 1) * 1000 / (t - start)); };
  requestAnimationFrame(step);
}), ms);

// Reads screenshots' pixels in the page (the browser decodes the PNGs) and runs `measure` on
// them: `measure(data, width, height, arg, others)`, data as RGBA bytes, `others` the pixels of
// the further screenshots.
async function measureShot(page, png, measure, arg, ...more) {
  return page.evaluate(async ({ shots, src, arg }) => {
    const pixels = [];
    let w = 0, h = 0;
    for (const b64 of shots) {
      const bmp = await createImageBitmap(await (await fetch('data:image/png;base64,' + b64)).blob());
      const c = new OffscreenCanvas(bmp.width, bmp.height);
      const g = c.getContext('2d');
      g.drawImage(bmp, 0, 0);
      [w, h] = [bmp.width, bmp.height];
      pixels.push(g.getImageData(0, 0, w, h).data);
    }
    const fn = new Function('return ' + src)();
    return fn(pixels[0], w, h, arg, pixels.slice(1));
  }, { shots: [png, ...more].map((p) => p.toString('base64')), src: measure.toString(), arg });
}

// Text drawn as the game draws it (white letters with a dark outline) crosses from white to dark
// and back many times along a line through it; a solid box crosses twice. For the rows from y0
// to y1 (fractions of the height): the most crossings in one row.
function textCrossings(d, w, h, [y0, y1]) {
  let best = 0;
  for (let y = Math.floor(y0 * h); y < Math.floor(y1 * h); y++) {
    let n = 0, last = 0;
    for (let x = 0; x < w; x++) {
      const i = (y * w + x) * 4, r = d[i], g = d[i + 1], b = d[i + 2];
      const kind = r > 225 && g > 225 && b > 225 ? 1 : r < 90 && g < 90 && b < 110 ? 2 : 0;
      if (kind && kind !== last) { if (last) n++; last = kind; }
    }
    best = Math.max(best, n);
  }
  return best;
}

// The glove: a round blob of deep red in the lower half of the screen (the enemies' red bodies
// are tall). Each blob of touching red pixels is measured; the glove is the largest one about
// as wide as high that fills its box as a disc does. Null while none is seen whole.
function gloveAt(d, w, h) {
  const top = Math.floor(h * 0.3);
  const red = (x, y) => { const i = (y * w + x) * 4; return d[i] > 120 && d[i] > 2 * d[i + 1] + 40 && d[i] > 2 * d[i + 2] + 40; };
  const seen = new Uint8Array(w * h);
  let best = null;
  for (let y0 = top; y0 < h; y0++) {
    for (let x0 = 0; x0 < w; x0++) {
      if (seen[y0 * w + x0] || !red(x0, y0)) continue;
      const stack = [[x0, y0]];
      seen[y0 * w + x0] = 1;
      let n = 0, sx = 0, sy = 0, minX = x0, maxX = x0, minY = y0, maxY = y0;
      while (stack.length) {
        const [x, y] = stack.pop();
        n++; sx += x; sy += y;
        minX = Math.min(minX, x); maxX = Math.max(maxX, x); minY = Math.min(minY, y); maxY = Math.max(maxY, y);
        for (const [nx, ny] of [[x + 1, y], [x - 1, y], [x, y + 1], [x, y - 1]]) {
          if (nx < 0 || ny < top || nx >= w || ny >= h || seen[ny * w + nx] || !red(nx, ny)) continue;
          seen[ny * w + nx] = 1;
          stack.push([nx, ny]);
        }
      }
      const bw = maxX - minX + 1, bh = maxY - minY + 1, aspect = bw / bh, fill = n / (bw * bh);
      if (n > 150 && aspect > 0.7 && aspect < 1.4 && fill > 0.6 && (!best || n > best.n)) best = { x: sx / n, y: sy / n, n };
    }
  }
  return best;
}

// The share of deep red pixels in a square of 2r around each point of `at`: the largest.
function redAround(d, w, h, { at, r }) {
  let best = 0;
  for (const { x: cx, y: cy } of at) {
    let red = 0, all = 0;
    for (let y = Math.max(0, Math.round(cy) - r); y < Math.min(h, Math.round(cy) + r); y++) {
      for (let x = Math.max(0, Math.round(cx) - r); x < Math.min(w, Math.round(cx) + r); x++) {
        const i = (y * w + x) * 4, R = d[i], G = d[i + 1], B = d[i + 2];
        all++;
        if (R > 120 && R > 2 * G + 40 && R > 2 * B + 40) red++;
      }
    }
    best = Math.max(best, all ? red / all : 0);
  }
  return best;
}

// The centre of the deep red pixels inside a box (the glove where the drag took it).
function redIn(d, w, h, { x0, y0, x1, y1 }) {
  let sx = 0, sy = 0, n = 0;
  for (let y = Math.max(0, Math.round(y0)); y < Math.min(h, Math.round(y1)); y++) {
    for (let x = Math.max(0, Math.round(x0)); x < Math.min(w, Math.round(x1)); x++) {
      const i = (y * w + x) * 4, r = d[i], g = d[i + 1], b = d[i + 2];
      if (r > 120 && r > 2 * g + 40 && r > 2 * b + 40) { sx += x; sy += y; n++; }
    }
  }
  return n ? { x: sx / n, y: sy / n, n } : null;
}

const server = await startServer({ dir: opts.dir });
const base = `http://127.0.0.1:${server.address().port}/`;
const profiles = [];
const newProfile = () => { const p = mkdtempSync(join(tmpdir(), 'springfist-web-')); profiles.push(p); return p; };
const notes = [];

try {
  // 1. A player's first visit: the main screen, a tap, a drag.
  {
    const browser = await openBrowser(newProfile());
    const page = browser.pages()[0] || await browser.newPage();
    const log = [];
    watch(page, log);
    await page.goto(base);
    const ms = await firstFrame(page).catch(() => null);
    check('the first frame comes within 3 s of the page load', ms !== null && ms <= FIRST_FRAME_BUDGET_MS,
      ms === null ? 'no frame in 30 s' : `${Math.round(ms)} ms`);
    const size = await page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);
    check('the canvas fills the phone screen', size[0] === PHONE.width && size[1] === PHONE.height, `${size[0]}x${size[1]}`);
    await page.waitForTimeout(1500);  // the main screen's entrance
    const mainShot = await page.screenshot({ path: join(opts.shots, 'main.png') });
    const title = await measureShot(page, mainShot, textCrossings, [0.10, 0.22]);
    const tapLine = await measureShot(page, mainShot, textCrossings, [0.74, 0.86]);
    check('the main screen shows the title in crisp letters', title >= 16, `${title} crossings along a row of the title`);
    check('the main screen shows "TAP TO START" in crisp letters', tapLine >= 12, `${tapLine} crossings`);
    const idleRate = await frameRate(page, 3000);
    notes.push(`main screen: ${idleRate.toFixed(1)} frames/s`);

    // The tap, then at once the drag: left alone, the runner is hit within a few seconds.
    const topBefore = await measureShot(page, mainShot, textCrossings, [0.02, 0.08]);
    const audio = () => page.evaluate(() => Module.SDL2?.audioContext?.state ?? 'none');
    const audioBefore = await audio();
    await page.touchscreen.tap(Math.round(PHONE.width / 2), Math.round(PHONE.height * 0.6));
    await page.waitForTimeout(300);
    const playShot = await page.screenshot({ path: join(opts.shots, 'level1.png') });
    // A drag from the glove up and to the left (the arm's side): the glove leaves the pixels
    // where it was and goes after the finger. Quickly: left alone, the runner is hit within a
    // few seconds of the start.
    let glove = null, gloveShot = playShot;
    for (let i = 0; i < 8; i++) {  // the glove swings as the runner starts: a picture that shows it whole
      glove = await measureShot(page, gloveShot, gloveAt);
      if (glove) break;
      await page.waitForTimeout(50);
      gloveShot = await page.screenshot();
    }
    if (check('the glove shows on the screen', glove !== null, glove ? `${glove.n} red pixels` : 'none')) {
      const cdp = await browser.newCDPSession(page);
      const touch = (type, x, y) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: type === 'touchEnd' ? [] : [{ x, y }] });
      // Whole pixels: Chromium drops a touch that starts between them. A drag whose glove is not
      // seen to move (now and then, in a busy headless browser) is tried again, three times at most.
      let result = '';
      for (let attempt = 1; attempt <= 3; attempt++) {
        const from = { x: Math.round(glove.x), y: Math.round(glove.y) }, to = { x: Math.max(20, from.x - 80), y: from.y - 80 };
        await touch('touchStart', from.x, from.y);
        for (let i = 1; i <= 8; i++) {
          await touch('touchMove', Math.round(from.x + (to.x - from.x) * i / 8), Math.round(from.y + (to.y - from.y) * i / 8));
          await page.waitForTimeout(25);
        }
        await page.waitForTimeout(250);
        const during = await page.screenshot({ path: join(opts.shots, attempt === 1 ? 'drag.png' : `drag-${attempt}.png`) });
        await touch('touchEnd');
        const there = await measureShot(page, gloveShot, redAround, { at: [from], r: 6 });
        const gone = await measureShot(page, during, redAround, { at: [from], r: 6 });
        // Where the drag went: left of where it started (the enemies come down the middle). The
        // glove follows the finger on the plane at fist height: it ends near the finger, not on it.
        const now = await measureShot(page, during, redIn, { x0: 0, y0: to.y - 50, x1: from.x - 20, y1: from.y + 20 });
        const near = now ? Math.hypot(now.x - to.x, now.y - to.y) : Infinity;
        const dragged = Math.hypot(to.x - from.x, to.y - from.y);
        const moved = there > 0.5 && gone < 0.2 && now !== null && now.n > 100 && near < 0.6 * dragged;
        result = `attempt ${attempt}: red where the glove was: ${Math.round(there * 100)}% -> ${Math.round(gone * 100)}%; glove ` +
          (now ? `${Math.round(near)} px from the finger, dragged ${Math.round(dragged)} px (${now.n} red pixels)` : 'not near the finger');
        if (moved || attempt === 3) { check('a touch drag moves the glove', moved, result); break; }
        await page.waitForTimeout(300);  // the arm springs back
        gloveShot = await page.screenshot();
        glove = await measureShot(page, gloveShot, gloveAt);
        if (!glove) { check('a touch drag moves the glove', false, result + '; then the glove was lost'); break; }
      }
    }
    const titleAfter = await measureShot(page, playShot, textCrossings, [0.10, 0.22]);
    const topAfter = await measureShot(page, playShot, textCrossings, [0.02, 0.08]);
    check('a tap starts level 1 (the title goes, "LEVEL 1" shows at the top)', titleAfter < 8 && topBefore < 10 && topAfter >= 10,
      `title crossings ${title} -> ${titleAfter}, top line ${topBefore} -> ${topAfter}`);

    const audioAfter = await audio();
    // (Headless Chromium lets a page play sound before any touch, so only the after is checked.)
    check('the sound runs after the first touch', audioAfter === 'running', `audio ${audioBefore} -> ${audioAfter}`);
    const playRate = await frameRate(page, 3000);
    notes.push(`playing level 1: ${playRate.toFixed(1)} frames/s`);

    // The page follows a resize and the device pixel ratio.
    await page.setViewportSize({ width: 360, height: 740 });
    await page.waitForTimeout(500);
    const resized = await page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);
    check('the canvas follows a resize', resized[0] === 360 && resized[1] === 740, `${resized[0]}x${resized[1]}`);
    check('no console error on the first visit', errorsIn(log).length === 0, errorsIn(log).slice(0, 3).join(' | '));
    await browser.close();
  }

  // 2. The automatic player wins level 1; the win is kept through a reload and a closed tab.
  {
    const browser = await openBrowser(newProfile());
    let page = browser.pages()[0] || await browser.newPage();
    const log = [];
    watch(page, log);
    const t0 = Date.now();
    await page.goto(base + '?autoplay');
    // It plays again after a loss (a slow browser gives it fewer frames to see by), as a person would.
    const line = await waitForLine(page, log, /^level 1: win/, AUTOPLAY_TIMEOUT_MS);
    const losses = log.filter((m) => /^level 1: fail/.test(m.text)).length;
    check('the automatic player wins level 1', line !== undefined,
      line ? `"${line}" after ${((Date.now() - t0) / 1000).toFixed(1)} s, ${losses} lost before` : `no win line, ${losses} lost`);
    // The win's save (on the completion screen, which follows the line) reaches the browser's
    // storage: every save asked for by then has been copied.
    await page.waitForTimeout(2000);
    const asked = await page.evaluate(() => window.springfistSaves || 0);
    const kept = await page.waitForFunction((n) => (window.springfistKeptSaves || 0) >= n, asked, { timeout: 10000 })
      .then(() => true, () => false);
    check('the win is kept in the browser storage', asked > 0 && kept, `${asked} saves`);
    const starts = (l) => l.filter((m) => /^springfist: starting at level/.test(m.text)).map((m) => m.text);

    log.length = 0;
    await page.goto(base);  // a reload, without the automatic player
    await firstFrame(page).catch(() => null);
    check('a reload starts at level 2 with money 30', starts(log)[0] === 'springfist: starting at level 2 with money 30',
      starts(log)[0] || 'no start line');
    await page.waitForTimeout(1000);
    await page.screenshot({ path: join(opts.shots, 'reload.png') });
    check('no console error with the automatic player', errorsIn(log).length === 0, errorsIn(log).slice(0, 3).join(' | '));

    // A closed tab, then a new one: the same progress.
    await page.close();
    page = await browser.newPage();
    const log2 = [];
    watch(page, log2);
    await page.goto(base);
    await firstFrame(page).catch(() => null);
    check('after the tab is closed, a new one starts at level 2 with money 30',
      starts(log2)[0] === 'springfist: starting at level 2 with money 30', starts(log2)[0] || 'no start line');

    // Offline: the service worker's copy starts the game without the network.
    const worker = await page.evaluate(() => navigator.serviceWorker.ready.then((r) => !!r.active, () => false));
    const manifest = await page.evaluate(async () => {
      const link = document.querySelector('link[rel=manifest]');
      const m = await (await fetch(link.href)).json();
      const icons = await Promise.all(m.icons.map(async (i) => (await fetch(i.src)).ok ? i.sizes : ''));
      return { display: m.display, start: m.start_url, icons };
    });
    check('the page can be added to the home screen (manifest with 192 and 512 icons, a service worker)',
      worker && manifest.icons.includes('192x192') && manifest.icons.includes('512x512') && manifest.start === './',
      `worker ${worker ? 'active' : 'missing'}, display ${manifest.display}, icons ${manifest.icons.join(' ')}`);
    await browser.setOffline(true);
    const log3 = [];
    const offline = await browser.newPage();
    watch(offline, log3);
    const loaded = await offline.goto(base).then(() => true, (e) => String(e));
    const offlineMs = loaded === true ? await firstFrame(offline).catch(() => null) : null;
    check('with no network the page starts from its offline copy', offlineMs !== null,
      loaded === true ? (offlineMs === null ? 'no frame' : `first frame after ${Math.round(offlineMs)} ms`) : loaded);
    check('no console error offline', errorsIn(log3).length === 0, errorsIn(log3).slice(0, 3).join(' | '));
    await browser.setOffline(false);
    await browser.close();
  }

  // 3. A phone with three pixels to a point: the game draws every pixel.
  {
    const browser = await openBrowser(newProfile(), 3);
    const page = browser.pages()[0] || await browser.newPage();
    await page.goto(base);
    await firstFrame(page).catch(() => null);
    const size = await page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);
    check('the canvas follows the device pixel ratio', size[0] === PHONE.width * 3 && size[1] === PHONE.height * 3,
      `${size[0]}x${size[1]} at 3 pixels a point`);
    notes.push(`main screen at 3 pixels a point: ${(await frameRate(page, 3000)).toFixed(1)} frames/s`);
    await browser.close();
  }
} catch (err) {
  check('the browser test ran to its end', false, String(err?.stack || err));
} finally {
  server.close();
  for (const p of profiles) rmSync(p, { recursive: true, force: true });
}

for (const n of notes) console.log(`note: ${n}`);
console.log(`screenshots: ${opts.shots}`);
console.log(`test-web: ${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
