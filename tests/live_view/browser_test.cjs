// The live view in a real browser: Debian's Chromium, headless, driven by
// playwright-core against `awt-demo --serve 0`.
//   node browser_test.cjs AWT_DEMO NODE_DIR WORK_DIR
// Loads the page with the token and waits for the first frame; clicks into
// the input pad and sees the mark in a page screenshot; types and sees the
// text echoed; drags the frame by its title bar and sees it move; a second
// viewer gets a whole frame and may only watch; requests without the token
// are refused. Exit status 0 when all of that held.
'use strict';
const { spawn } = require('child_process');
const { createRequire } = require('module');
const path = require('path');

const [demo, nodeDir, workDir] = process.argv.slice(2);
const { chromium } = createRequire(path.join(path.resolve(nodeDir), 'package.json'))('playwright-core');
const chromiumPath = process.env.KOVAW_CHROMIUM || '/usr/bin/chromium';
const kPaper = [250, 250, 255];  // the input pad's background

let failures = 0;
function check(ok, what) {
  console.log((ok ? 'ok   ' : 'FAIL ') + what);
  if (!ok) failures++;
}

function startDemo() {
  const child = spawn(demo, ['--serve', '0', '--out', path.join(workDir, 'out')], { stdio: ['ignore', 'pipe', 'inherit'] });
  // Whatever ends this script ends the demo too.
  process.on('exit', () => { if (child.exitCode === null && child.signalCode === null) child.kill('SIGKILL'); });
  return new Promise((resolve, reject) => {
    let text = '';
    const timer = setTimeout(() => reject(new Error('no "serving" line from the demo within 30 s')), 30000);
    child.stdout.on('data', d => {
      text += d;
      const m = text.match(/^serving (http:\/\/127\.0\.0\.1:\d+\/\?token=([0-9a-f]+))$/m);
      if (m) { clearTimeout(timer); resolve({ child, url: m[1], token: m[2] }); }
    });
    child.on('exit', code => { clearTimeout(timer); reject(new Error('the demo ended with ' + code)); });
  });
}

// A screenshot of the page's desktop, decoded in the page for the checks below.
async function screenshot(page) {
  const png = await page.screenshot({ clip: { x: 0, y: 0, width: 1024, height: 768 } });
  await page.evaluate(async b64 => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + b64;
    await img.decode();
    const c = new OffscreenCanvas(img.width, img.height);
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    window.shot = g.getImageData(0, 0, img.width, img.height);
  }, png.toString('base64'));
}
// Pels of the last screenshot in [x0, x1) x [y0, y1) that pass `test`, a
// function (r, g, b) => bool given as source text.
function count(page, box, test) {
  return page.evaluate(([box, test]) => {
    const f = eval(test), s = window.shot;
    let n = 0;
    for (let y = Math.max(box[1], 0); y < Math.min(box[3], s.height); y++)
      for (let x = Math.max(box[0], 0); x < Math.min(box[2], s.width); x++) {
        const i = (y * s.width + x) * 4;
        if (f(s.data[i], s.data[i + 1], s.data[i + 2])) n++;
      }
    return n;
  }, [box, test]);
}
// The bounding box [x0, y0, x1, y1) of the pels of one colour.
function boxOf(page, rgb) {
  return page.evaluate(rgb => {
    const s = window.shot;
    let x0 = s.width, y0 = s.height, x1 = -1, y1 = -1;
    for (let y = 0; y < s.height; y++)
      for (let x = 0; x < s.width; x++) {
        const i = (y * s.width + x) * 4;
        if (s.data[i] === rgb[0] && s.data[i + 1] === rgb[1] && s.data[i + 2] === rgb[2]) {
          x0 = Math.min(x0, x); y0 = Math.min(y0, y); x1 = Math.max(x1, x + 1); y1 = Math.max(y1, y + 1);
        }
      }
    return x1 < 0 ? null : [x0, y0, x1, y1];
  }, rgb);
}
// Waits until `ready` (async, on a fresh screenshot) holds, looking again
// after each frame the page draws; false after 10 s.
async function until(page, ready) {
  const deadline = Date.now() + 10000;
  for (;;) {
    const frames = await page.evaluate(() => window.liveView.frames);
    await screenshot(page);
    if (await ready()) return true;
    const left = deadline - Date.now();
    if (left <= 0) return false;
    await page.waitForFunction(n => window.liveView.frames > n, frames, { timeout: left }).catch(() => {});
  }
}

async function main() {
  const { child, url, token } = await startDemo();
  let browser;
  try {
    const base = url.slice(0, url.indexOf('/?'));
    for (const [what, u] of [['the page', base + '/'], ['the page (a wrong token)', base + '/?token=' + '0'.repeat(token.length)],
                             ['the event stream', base + '/events'], ['an input post', base + '/input?viewer=x']]) {
      const r = await fetch(u, { method: u.includes('/input') ? 'POST' : 'GET', body: u.includes('/input') ? 'd 1' : undefined });
      const body = await r.text();
      check(r.status === 403 && body === '', what + ' without the token is refused with 403 and nothing else');
    }

    browser = await chromium.launch({ executablePath: chromiumPath, headless: true, args: ['--no-sandbox'] });
    const context = await browser.newContext({ viewport: { width: 1100, height: 840 }, bypassCSP: true });
    const page = await context.newPage();
    await page.goto(url);
    await page.waitForFunction(() => window.liveView.frames > 0, null, { timeout: 20000 });
    check(true, 'the page loads with the token and draws its first frame');

    await screenshot(page);
    const pad = await boxOf(page, kPaper);
    check(pad !== null && pad[2] - pad[0] > 400, 'the input pad shows: ' + JSON.stringify(pad));
    if (!pad) return;

    // A click leaves a red mark where it was.
    const cx = pad[0] + 300, cy = pad[1] + 60;
    const red = '(r, g, b) => r > 200 && g < 60 && b < 60';
    const around = [cx - 7, cy - 7, cx + 8, cy + 8];
    const redBefore = await count(page, around, red);
    await page.mouse.click(cx, cy);
    check(await until(page, async () => (await count(page, around, red)) >= redBefore + 30), 'a click leaves its mark');

    // Typed text is echoed at the bottom of the pad.
    const dark = '(r, g, b) => r < 80 && g < 80 && b < 80';
    const line = [pad[0] + 30, pad[3] - 32, pad[0] + 500, pad[3] - 8];
    const darkBefore = await count(page, line, dark);
    await page.keyboard.type('Hello, live view');
    check(await until(page, async () => (await count(page, line, dark)) >= darkBefore + 200), 'typed text is echoed');

    // The frame moves with its title bar.
    const tx = pad[0] + 250, ty = 20 + 10, dx = 90, dy = 45;
    await page.mouse.move(tx, ty);
    await page.mouse.down();
    await page.mouse.move(tx + dx / 2, ty + dy / 2, { steps: 4 });
    await page.mouse.move(tx + dx, ty + dy, { steps: 4 });
    // A person holds still a moment before letting go: the window system
    // has the pointer there (the page shows it) before the release.
    await page.waitForFunction(([x, y]) => window.liveView.pointer[0] === x && window.liveView.pointer[1] === y,
                               [tx + dx, ty + dy], { timeout: 10000 });
    await page.mouse.up();
    let moved = null;
    const ok = await until(page, async () => {
      moved = await boxOf(page, kPaper);
      return moved && moved[0] === pad[0] + dx && moved[1] === pad[1] + dy;
    });
    check(ok, 'the frame dragged by its title bar moves: pad ' + JSON.stringify(pad) + ' -> ' + JSON.stringify(moved));

    // A second viewer joins late: it gets the whole screen, and may only watch.
    const watcher = await context.newPage();
    await watcher.goto(url);
    await watcher.waitForFunction(() => window.liveView.frames > 0, null, { timeout: 20000 });
    await screenshot(watcher);
    const seen = await boxOf(watcher, kPaper);
    check(JSON.stringify(seen) === JSON.stringify(moved), 'a late viewer sees the same desktop at once');
    await watcher.evaluate(() => window.liveView.send('m 5 5'));
    await watcher.waitForFunction(() => document.getElementById('status').textContent.startsWith('watching'), null,
                                  { timeout: 10000 }).then(() => true, () => false)
      .then(w => check(w, 'the second viewer may only watch while the first holds the input'));
    await page.screenshot({ path: path.join(workDir, 'page.png') });
  } finally {
    if (browser) await browser.close();
    child.kill('SIGTERM');
    await new Promise(resolve => (child.exitCode !== null || child.signalCode !== null) ? resolve() : child.on('exit', resolve));
  }
}

main().then(() => {
  console.log(failures === 0 ? 'live view browser test: passed' : `live view browser test: ${failures} failed`);
  process.exit(failures === 0 ? 0 : 1);
}, err => {
  console.error('live view browser test: ' + (err && err.stack || err));
  process.exit(1);
});
