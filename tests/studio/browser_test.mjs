// quorvel-studio in a real browser (Debian's chromium, headless), and its
// refusals over plain HTTP. Starts the server and the browser itself and
// stops both by their process ids.
//   node browser_test.mjs --studio BIN --verify BIN --converter BIN --experiment BIN --source DIR --work DIR
//        [--seconds N] [--screenshots DIR] [--measure]
// Exits 0 when every case passes, 1 otherwise, 77 (skipped) without chromium.
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const args = {};
for (let i = 2; i < process.argv.length; i += 2) args[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
if (args.measure === undefined && process.argv.includes('--measure')) args.measure = '1';
const seconds = Number(args.seconds || 60);
const wait = seconds * 1000;
const source = path.resolve(args.source);
const work = path.resolve(args.work);
fs.rmSync(work, { recursive: true, force: true });
fs.mkdirSync(work, { recursive: true });

const chromium = ['/usr/lib/chromium/chromium', '/usr/bin/chromium', '/usr/bin/chromium-browser'].find((p) => fs.existsSync(p));
if (!chromium) {
  console.log('skipped: no chromium (install Debian\'s chromium)');
  process.exit(77);
}

let failures = 0;
function check(ok, what, detail = '') {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}${!ok && detail ? ': ' + detail : ''}`);
  if (!ok) failures++;
}

// The nodes of an XGMML file and their graphics positions, read here
// independently of the studio.
function filePositions(file) {
  const text = fs.readFileSync(file, 'utf8');
  const nodes = [];
  for (const m of text.matchAll(/<node\b([^>]*)>([\s\S]*?)<\/node>/g)) {
    const id = /\bid="([^"]*)"/.exec(m[1])[1];
    const g = /<graphics\b([^>]*)>/.exec(m[2]);
    const x = g && /\bx="([^"]*)"/.exec(g[1]);
    const y = g && /\by="([^"]*)"/.exec(g[1]);
    nodes.push({ id, x: x && Number(x[1]), y: y && Number(y[1]) });
  }
  return nodes;
}

// ---- the server ----

async function startStudio(network, cwd = source) {
  const child = spawn(path.resolve(args.studio), [network, '--no-browser', '--port', '0'].filter(Boolean),
    { cwd, stdio: ['ignore', 'pipe', 'pipe'] });
  let out = '', err = '';
  child.stdout.on('data', (d) => { out += d; });
  child.stderr.on('data', (d) => { err += d; });
  const address = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('no address printed: ' + err)), wait);
    const look = () => {
      const m = /(http:\/\/127\.0\.0\.1:(\d+)\/\?token=([0-9a-f]+))/.exec(out);
      if (m) { clearTimeout(timer); resolve({ url: m[1], port: Number(m[2]), token: m[3] }); }
    };
    child.stdout.on('data', look);
    child.on('exit', (code) => reject(new Error(`quorvel-studio ended with ${code}: ${err}`)));
  });
  return { ...address, pid: child.pid, child, stderr: () => err };
}

async function stopStudio(studio) {
  const ended = new Promise((resolve) => studio.child.once('exit', (code, signal) => resolve({ code, signal })));
  process.kill(studio.pid, 'SIGTERM');
  const end = await ended;
  check(end.code === 0, 'quorvel-studio ends with status 0 on SIGTERM', JSON.stringify(end) + ' ' + studio.stderr());
}

function request(port, { method = 'GET', pathname, headers = {}, body }) {
  return new Promise((resolve, reject) => {
    const req = http.request({ host: '127.0.0.1', port, method, path: pathname, headers }, (res) => {
      let text = '';
      res.on('data', (d) => { text += d; });
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, text }));
    });
    req.on('error', reject);
    if (body) req.write(body);
    req.end();
  });
}

// ---- the browser ----

const browser = await puppeteer.launch({
  executablePath: chromium,
  headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage'],
  protocolTimeout: wait * 2,
});
const browserPid = browser.process().pid;
const downloads = path.join(work, 'downloads');
fs.mkdirSync(downloads);
const cdp = await browser.target().createCDPSession();
await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads, eventsEnabled: true });

async function newPage() {
  const page = await browser.newPage();
  page.setDefaultTimeout(wait);
  await page.setViewport({ width: 1400, height: 900 });
  page.on('pageerror', (e) => check(false, 'no error on the page', e.message));
  // The colour a node shows: the runs' fill painted beneath it, read back
  // from that canvas at the node's centre, or its own colour before any run.
  await page.evaluateOnNewDocument(() => {
    window.shownColour = (node) => {
      const fills = node.cy().container().querySelector('canvas[data-layer="node-fills"]');
      if (!fills || !node.hasClass('painted')) return node.style('background-color');
      const ratio = fills.width / fills.getBoundingClientRect().width;
      const p = node.renderedPosition();
      const [r, g, b, a] = fills.getContext('2d').getImageData(Math.floor(p.x * ratio), Math.floor(p.y * ratio), 1, 1).data;
      return a === 255 ? `rgb(${r},${g},${b})` : `none (alpha ${a})`;
    };
  });
  return page;
}

async function openStudio(studio) {
  const page = await newPage();
  await page.goto(studio.url);
  await page.waitForSelector('body[data-ready="1"]');
  return page;
}

async function download(page, button, suffix) {
  const before = new Set(fs.readdirSync(downloads));
  await page.click(button);
  const deadline = Date.now() + wait;
  for (;;) {
    const file = fs.readdirSync(downloads).find((f) => !before.has(f) && f.endsWith(suffix));
    // The file can appear under its name before its bytes are all in it.
    if (file) {
      const size = fs.statSync(path.join(downloads, file)).size;
      await new Promise((r) => setTimeout(r, 100));
      if (size > 0 && fs.statSync(path.join(downloads, file)).size === size) return path.join(downloads, file);
    } else {
      await new Promise((r) => setTimeout(r, 100));
    }
    if (Date.now() > deadline) throw new Error('no download of ' + suffix);
  }
}

async function runIn(page, runs, horizon) {
  await page.$eval('#runs', (el, v) => { el.value = v; }, String(runs));
  if (horizon) await page.$eval('#horizon', (el, v) => { el.value = v; }, String(horizon));
  await page.evaluate(() => { window.studio.band = null; });
  await page.click('#run');
  await page.waitForFunction(() => window.studio.band !== null || document.getElementById('run-status').classList.contains('error'));
  const band = await page.evaluate(() => window.studio.band);
  if (!band) throw new Error('the run failed: ' + await page.$eval('#run-status', (el) => el.textContent));
  return band;
}

async function positionsOnPage(page) {
  return page.evaluate(() => window.studio.cy.nodes().map((n) => ({ id: n.id().slice(1), ...n.position() })));
}

function samePositions(file, drawn) {
  const want = filePositions(file);
  if (want.length !== drawn.length) return `${drawn.length} nodes drawn, ${want.length} in the file`;
  for (const w of want) {
    const d = drawn.find((n) => n.id === w.id);
    if (!d) return `node ${w.id} not drawn`;
    if (Math.abs(d.x - w.x) > 1e-9 || Math.abs(d.y - w.y) > 1e-9) return `node ${w.id} at ${d.x},${d.y}, not ${w.x},${w.y}`;
  }
  return '';
}

// The nodes not wholly in view, labels and borders included, in the
// drawing of `which` (the studio's page or the offline report).
async function outOfView(page, which = 'studio') {
  return page.evaluate((w) => {
    const cy = window[w].cy;
    return cy.nodes().filter((n) => {
      const b = n.renderedBoundingBox();
      return b.x1 < 0 || b.y1 < 0 || b.x2 > cy.width() || b.y2 > cy.height();
    }).map((n) => n.id());
  }, which);
}

const shots = args.screenshots ? path.resolve(args.screenshots) : null;
async function shoot(page, name) {
  if (shots) await page.screenshot({ path: path.join(shots, name) });
}

try {
  // ---- the MAPK example: drawing, runs, queries, report ----
  // A copy, since the page saves beside the file it opened.
  const folder = path.join(work, 'examples');
  fs.cpSync(path.join(source, 'examples'), folder, { recursive: true });
  const mapkFile = path.join(folder, 'mapk-cascade.xgmml');
  const studio = await startStudio(mapkFile);
  const page = await openStudio(studio);
  check(!samePositions(mapkFile, await positionsOnPage(page)), 'every node of the example at its file position',
    samePositions(mapkFile, await positionsOnPage(page)));
  const mapkOut = await outOfView(page);
  check(mapkOut.length === 0, 'the example opens with every node in view', mapkOut.join(' '));
  const arrows = await page.evaluate(() => window.studio.cy.edges().map((e) => [e.hasClass('activation'), e.style('target-arrow-shape')]));
  check(arrows.length > 0 && arrows.every(([a, shape]) => shape === (a ? 'triangle' : 'tee')) && arrows.some(([a]) => !a),
    'activations end in arrows, inhibitions in bars', JSON.stringify(arrows));

  const before = await page.evaluate(() => window.studio.cy.nodes().map((n) => window.shownColour(n)));
  const band = await runIn(page, 200);
  const after = await page.evaluate(() => window.studio.cy.nodes().map((n) => window.shownColour(n)));
  check(band.done === 200 && band.series.length === 6, 'a run of 200 finishes with a band per reactant', `${band.done} runs`);
  check(after.some((c, i) => c !== before[i]), 'the run colours the nodes');
  const curves = await page.evaluate(() => ({ canvas: !!document.querySelector('#plot canvas'), series: window.studio.plot?.series.length }));
  check(curves.canvas && curves.series > 1, 'the run draws time courses', JSON.stringify(curves));
  // The slider moves the colours: at time 0 ERK is at its initial level.
  const erk = await page.evaluate(() => {
    const slider = document.getElementById('slider');
    slider.value = 0;
    slider.dispatchEvent(new Event('input'));
    const at0 = window.shownColour(window.studio.cy.getElementById('n-4'));
    slider.value = slider.max;
    slider.dispatchEvent(new Event('input'));
    return [at0, window.shownColour(window.studio.cy.getElementById('n-4'))];
  });
  check(erk[0] !== erk[1], 'the slider changes a node\'s colour with the time', JSON.stringify(erk));
  // The colours stay under their nodes when the drawing is zoomed and
  // panned, once it is drawn again, and the places the nodes left are bare.
  const moved = await page.evaluate(() => new Promise((resolve) => {
    const cy = window.studio.cy;
    const shown = () => cy.nodes('.painted').map((n) => window.shownColour(n));
    const was = shown();
    const view = { zoom: cy.zoom(), pan: { ...cy.pan() } };
    const places = cy.nodes('.painted').map((n) => n.renderedPosition());
    cy.one('render', () => requestAnimationFrame(() => {
      const fills = cy.container().querySelector('canvas[data-layer="node-fills"]');
      const ratio = fills.width / fills.getBoundingClientRect().width;
      const left = places.filter((p) => fills.getContext('2d').getImageData(Math.floor(p.x * ratio), Math.floor(p.y * ratio), 1, 1).data[3] === 0);
      const now = shown();
      cy.viewport(view);
      resolve({ was, now, left: left.length, places: places.length });
    }));
    cy.zoom({ level: cy.zoom() * 0.8, renderedPosition: { x: cy.width() / 2, y: cy.height() / 2 } });
    cy.panBy({ x: 35, y: 20 });
  }));
  check(moved.was.length === 6 && JSON.stringify(moved.now) === JSON.stringify(moved.was) && moved.left > 0,
    'the runs\' colours follow the drawing when it is zoomed and panned', JSON.stringify(moved));
  // Zoomed far in, a node is filled in place rather than from a sprite.
  const close = await page.evaluate(() => new Promise((resolve) => {
    const cy = window.studio.cy;
    const erk = cy.getElementById('n-4');
    const was = window.shownColour(erk);
    const view = { zoom: cy.zoom(), pan: { ...cy.pan() } };
    cy.one('render', () => requestAnimationFrame(() => {
      const seen = { was, now: window.shownColour(erk), width: erk.renderedOuterWidth() };
      cy.viewport(view);
      resolve(seen);
    }));
    cy.zoom({ level: cy.zoom() * 6, renderedPosition: erk.renderedPosition() });
  }));
  check(close.was === close.now && close.width > 256, 'a node zoomed far in keeps its colour', JSON.stringify(close));
  const clicked = await page.evaluate(() => {
    const node = window.studio.cy.getElementById('n-4');
    node.select();
    node.emit('tap');
    return { first: window.studio.network.reactants[window.studio.chosen[0]],
      plotted: window.studio.plot.series.map((s) => s.label), panel: document.getElementById('element').textContent };
  });
  check(clicked.first === 'ERK' && clicked.plotted.includes('ERK') && /initial level/.test(clicked.panel),
    'clicking a node shows its values and puts its curve first', JSON.stringify(clicked));
  await shoot(page, 'studio-run.png');

  // The same queries, answered as quorvel-verify answers them.
  const modelFile = await download(page, '#download-model', '.xml');
  const queriesFile = await download(page, '#download-queries', '.q');
  const converted = spawnSync(path.resolve(args.converter), [path.join(source, 'examples/mapk-cascade.xgmml')], { cwd: source });
  check(converted.stdout.equals(fs.readFileSync(modelFile)) && converted.stderr.equals(fs.readFileSync(queriesFile)),
    'the model and queries downloaded are the converter\'s, byte for byte');
  const typed = 'E<> ERK > 3\nA[] MEK <= 15\nE<> ERK > 15\nPr[<=100](<> ERK >= 5)\n';
  fs.writeFileSync(path.join(work, 'mapk-cascade.q'), typed);
  fs.copyFileSync(modelFile, path.join(work, 'mapk-cascade.xml'));
  const verified = spawnSync(path.resolve(args.verify), ['mapk-cascade.xml', 'mapk-cascade.q', '--runs', '200'], { cwd: work, encoding: 'utf8' });
  await page.$eval('#queries', (el, v) => { el.value = v; }, typed);
  // The page asks with the command line's default run count for Pr.
  await page.evaluate(() => { document.getElementById('answers').textContent = ''; });
  await page.click('#ask');
  await page.waitForFunction(() => !document.getElementById('answers').textContent.startsWith('asking') &&
    document.getElementById('answers').textContent !== '');
  const asked = await page.$eval('#answers', (el) => el.textContent);
  const verifiedDefault = spawnSync(path.resolve(args.verify), ['mapk-cascade.xml', 'mapk-cascade.q'], { cwd: work, encoding: 'utf8' });
  check(asked === verifiedDefault.stdout, 'typed queries answered in quorvel-verify\'s words', `page:\n${asked}\nquorvel-verify:\n${verifiedDefault.stdout}`);
  check(verified.status === 0, 'quorvel-verify answers the same queries', verified.stderr);
  await page.$eval('#queries', (el) => { el.value = 'E<> ERK >'; });
  await page.click('#ask');
  await page.waitForFunction(() => document.getElementById('answers').classList.contains('error'));
  const wrong = await page.$eval('#answers', (el) => el.textContent);
  fs.writeFileSync(path.join(work, 'mapk-cascade.q'), 'E<> ERK >');
  const wrongVerified = spawnSync(path.resolve(args.verify), ['mapk-cascade.xml', 'mapk-cascade.q'], { cwd: work, encoding: 'utf8' });
  check(wrong.trim() === wrongVerified.stderr.trim(), 'a wrong query gets quorvel-verify\'s located diagnostic', `${wrong} / ${wrongVerified.stderr}`);

  // A value changed in the side panel: more k on MEK -> ERK, more ERK.
  const endOf = (b, r) => b.series[r].mean[b.series[r].mean.length - 1];
  const erkIndex = await page.evaluate(() => window.studio.network.reactants.indexOf('ERK'));
  const slow = endOf(await runIn(page, 200), erkIndex);
  const edit = async (element, name, value) => {
    await page.evaluate((id) => { const e = window.studio.cy.getElementById(id); e.select(); e.emit('tap'); }, element);
    const input = await page.$(`input[data-name="${name}"]`);
    await input.evaluate((el) => { el.value = ''; });
    await input.type(value);
    await input.press('Enter');
  };
  await edit('e2', '-3.k', '0.2');
  await page.waitForFunction(() => window.studio.network.changes.length === 1);
  const fast = endOf(await runIn(page, 200), erkIndex);
  check(fast > slow, 'a larger k of MEK -> ERK raises ERK\'s curve', `${slow} -> ${fast}`);
  await edit('e2', '-3.k', '-1');
  await page.waitForFunction(() => document.querySelector('#element .refusal').textContent !== '');
  const refused = await page.evaluate(() => ({ text: document.querySelector('#element .refusal').textContent, changes: window.studio.network.changes }));
  check(/below 0/.test(refused.text) && JSON.stringify(refused.changes) === '["-3.k=0.2"]', 'a negative k is refused in place, the network kept', JSON.stringify(refused));

  // Saved: the file as opened with only that value different, and never
  // over the opened file without asking.
  const answerDialogs = (answers) => {
    const handler = async (dialog) => {
      const a = answers.shift();
      if (a === false) await dialog.dismiss(); else await dialog.accept(a === true ? undefined : a);
      if (!answers.length) page.off('dialog', handler);
    };
    page.on('dialog', handler);
  };
  answerDialogs(['mapk-edited.xgmml']);
  await page.click('#save');
  await page.waitForFunction(() => /saved as/.test(document.getElementById('save-status').textContent));
  const was = fs.readFileSync(mapkFile, 'utf8').split('\n');
  const now = fs.readFileSync(path.join(folder, 'mapk-edited.xgmml'), 'utf8').split('\n');
  const differ = was.map((line, i) => [line, now[i]]).filter(([a, b]) => a !== b);
  check(was.length === now.length && differ.length === 1 && differ[0][1] === differ[0][0].replace('value="0.02"', 'value="0.2"'),
    'the saved network differs from the opened one only in the changed k', JSON.stringify(differ));
  answerDialogs(['mapk-cascade.xgmml', false]);
  await page.click('#save');
  await page.waitForFunction(() => /is the file opened/.test(document.getElementById('save-status').textContent));
  check(fs.readFileSync(mapkFile, 'utf8') === was.join('\n'), 'saving over the opened file asks first, and a no leaves it');
  const savedDownload = await download(page, '#download-network', '.xgmml');
  check(fs.readFileSync(savedDownload, 'utf8') === now.join('\n'), 'the network downloaded is the one saved');

  // An edge's increment and scenario in the side panel: MKP3 taking five
  // levels of ERK at a time instead of one lowers ERK's curve; a scenario
  // the converter has no template for is refused under its field. The
  // increment is then undone, leaving the network as saved.
  await edit('e5', '-6.increment', '-5');
  await page.waitForFunction(() => window.studio.network.changes.length === 2);
  const lowered = endOf(await runIn(page, 200), erkIndex);
  check(lowered < fast, 'a larger decrement of MKP3 -| ERK lowers ERK\'s curve', `${fast} -> ${lowered}`);
  await edit('e5', '-6.scenario', '3');
  const scenarioRefusal = 'input[data-name="-6.scenario"] + .refusal';
  await page.waitForFunction((refusal) => document.querySelector(refusal).textContent !== '', {}, scenarioRefusal);
  const refusedScenario = await page.evaluate((refusal) => ({ text: document.querySelector(refusal).textContent,
    changes: window.studio.network.changes, shown: window.studio.network.edges[5].scenario }), scenarioRefusal);
  check(/the scenario "3" is none of 0, 1 and 2/.test(refusedScenario.text) && refusedScenario.changes.length === 2 && refusedScenario.shown === '1',
    'a scenario the converter does not know is refused in place, the network kept', JSON.stringify(refusedScenario));
  await page.evaluate(() => [...document.querySelectorAll('#changes li')].find((li) => li.textContent.startsWith('-6.increment=-5 '))
    .querySelector('button').click());
  await page.waitForFunction(() => JSON.stringify(window.studio.network.changes) === '["-3.k=0.2"]');
  await runIn(page, 200);  // the data below are drawn on the runs shown

  // Measured data on the plot.
  const dataFile = path.join(work, 'erk.tsv');
  fs.writeFileSync(dataFile, 'time\tERK\tERK_sd\n0\t0\t0.5\n100\t3\t1\n200\t6\t1\n');
  await (await page.$('#data')).uploadFile(dataFile);
  await page.waitForFunction(() => window.studio.metrics.dataPointsDrawn !== undefined);
  const drawnPoints = await page.evaluate(() => ({ points: window.studio.metrics.dataPointsDrawn,
    chosen: window.studio.chosen.map((r) => window.studio.network.reactants[r]) }));
  check(drawnPoints.points === 3 && drawnPoints.chosen.includes('ERK'), 'measured data appear on the plot with their error bars', JSON.stringify(drawnPoints));
  // A condition defined in the page, overlaid: without Ras nothing reaches ERK.
  await page.$eval('#conditions', (el) => { el.value = 'no-ras:Ras-GTP=0\n'; });
  await page.evaluate(() => { window.studio.band = null; });
  await page.click('#run');
  await page.waitForFunction(() => window.studio.band !== null);
  const overlaid = await page.evaluate((r) => ({
    ids: window.studio.conditionBands.map((c) => c.id),
    end: window.studio.conditionBands.map((c) => c.band.series[r].high[c.band.series[r].high.length - 1]),
    reference: window.studio.band.series[r].mean[window.studio.band.series[r].mean.length - 1],
    labels: window.studio.plot.series.map((s) => s.label),
  }), erkIndex);
  check(JSON.stringify(overlaid.ids) === '["no-ras"]' && overlaid.end[0] === 0 && overlaid.reference > 0 &&
    overlaid.labels.includes('ERK (no-ras)'), 'a condition runs beside the network and is drawn over its curves', JSON.stringify(overlaid));
  // The fit statistic beside the plot: without Ras ERK stays at 0, so its
  // squares are those of the data (0, 3, 6; sd 0.5, 1, 1): 45, and chi-square
  // 45. Every row is quorvel-experiment's fit.tsv for the same network,
  // data, conditions, runs and seed.
  await page.waitForFunction(() => window.studio.fit || document.getElementById('data-status').classList.contains('error'));
  const fitShown = await page.evaluate(() => ({ fit: window.studio.fit, rows: document.querySelectorAll('#fit-table tr').length,
    hidden: document.getElementById('fit').hidden, status: document.getElementById('data-status').textContent }));
  const noRasFit = (fitShown.fit || []).find((f) => f.condition === 'no-ras' && f.observable === 'ERK');
  check(!fitShown.hidden && fitShown.rows === 3 && noRasFit && noRasFit.points === 3 && noRasFit.sumSquares === 45 &&
    noRasFit.chiSquare === 45, 'the fit statistic per condition and observable is shown beside the plot', JSON.stringify(fitShown));
  const experimentOut = path.join(work, 'fit-experiment');
  const experimented = spawnSync(path.resolve(args.experiment), [path.join(folder, 'mapk-edited.xgmml'),
    '--data', dataFile, '--condition', 'no-ras:Ras-GTP=0', '--runs', '200', '--seed', '1', '--time-unit', 'model',
    '--no-plots', '--out', experimentOut], { encoding: 'utf8' });
  const fitTsv = experimented.status === 0 ? fs.readFileSync(path.join(experimentOut, 'fit.tsv'), 'utf8').trim().split('\n').slice(1)
    .map((line) => line.split('\t')) : [];
  const near = (a, b) => (a === null ? b === '' : Math.abs(a - Number(b)) <= 1e-5 * Math.abs(Number(b)));
  check(fitTsv.length === (fitShown.fit || []).length && fitTsv.every(([condition, observable, points, squares, chi], i) => {
    const f = fitShown.fit[i];
    return f.condition === condition && f.observable === observable && f.points === Number(points) && near(f.sumSquares, squares) && near(f.chiSquare, chi);
  }), 'the fit is quorvel-experiment\'s for the same runs', `${experimented.stderr}\n${JSON.stringify(fitTsv)} / ${JSON.stringify(fitShown.fit)}`);
  await page.evaluate(() => { const e = window.studio.cy.getElementById('e2'); e.select(); e.emit('tap'); });
  await shoot(page, 'studio-edit-data.png');
  await page.$eval('#conditions', (el) => { el.value = 'bad:Nope=1'; });
  await page.click('#run');
  await page.waitForFunction(() => document.getElementById('run-status').classList.contains('error'));
  const badCondition = await page.$eval('#run-status', (el) => el.textContent);
  check(/Nope/.test(badCondition), 'a condition naming no node is refused', badCondition);
  await page.$eval('#conditions', (el) => { el.value = ''; });
  const badFile = path.join(work, 'erkk.tsv');
  fs.writeFileSync(badFile, 'time\tERKK\n0\t0\n');
  await (await page.$('#data')).uploadFile(badFile);
  await page.waitForFunction(() => document.getElementById('data-status').classList.contains('error'));
  const badData = await page.$eval('#data-status', (el) => el.textContent);
  check(/erkk\.tsv:1:6: error: .*did you mean "ERK"/.test(badData), 'a table naming no node is refused at its cell', badData);

  // A witness path, step by step on the drawing.
  fs.writeFileSync(path.join(work, 'mapk-cascade.q'), 'E<> ERK > 1\n');
  const traced = spawnSync(path.resolve(args.verify), ['mapk-cascade.xml', 'mapk-cascade.q', '--trace'], { cwd: work, encoding: 'utf8' });
  await page.$eval('#queries', (el) => { el.value = 'E<> ERK > 1\n'; });
  await page.click('#trace');
  await page.click('#ask');
  await page.waitForFunction(() => !document.getElementById('trace-box').hidden);
  const steps = await page.evaluate(() => {
    const seen = [];
    const raf = () => window.shownColour(window.studio.cy.getElementById('n-2'));
    seen.push({ fired: window.studio.cy.edges('.fired').map((e) => e.id()), raf: raf(), label: document.getElementById('trace-step').textContent });
    document.getElementById('trace-next').click();
    seen.push({ fired: window.studio.cy.edges('.fired').map((e) => e.id()), raf: raf(), label: document.getElementById('trace-step').textContent });
    return { seen, answers: document.getElementById('answers').textContent, count: window.studio.traces[0].steps.length };
  });
  const firstStep = /^ {4}1\. ([^\s:]+)/m.exec(traced.stdout);
  check(steps.answers === traced.stdout, 'the witness is quorvel-verify --trace\'s', `${steps.answers} / ${traced.stdout}`);
  check(firstStep && firstStep[1] === 'Reaction1' && JSON.stringify(steps.seen[1].fired) === '["e0"]' && steps.seen[0].fired.length === 0 &&
    steps.seen[0].raf !== steps.seen[1].raf && steps.count === (traced.stdout.match(/^ {4}\d+\. /mg) || []).length + 1,
  'stepping through the witness marks the reaction fired and recolours its target', JSON.stringify(steps.seen));
  await page.click('#trace');

  // The report, opened offline: nothing but the file itself is loaded.
  await runIn(page, 100);
  const reportFile = await download(page, '#export-report', '-report.html');
  const offline = await newPage();
  const fetched = [];
  await offline.setRequestInterception(true);
  offline.on('request', (r) => {
    if (r.url().startsWith('file:') || r.url().startsWith('data:') || r.url().startsWith('blob:')) r.continue();
    else { fetched.push(r.url()); r.abort(); }
  });
  await offline.goto('file://' + reportFile);
  await offline.waitForSelector('body[data-ready="1"]');
  const reportView = await offline.evaluate(() => {
    const node = window.report.cy.nodes().filter((n) => n.data('reactant') !== null)[0];
    window.report.slider.value = 0;
    window.report.slider.dispatchEvent(new Event('input'));
    const at0 = window.shownColour(node);
    window.report.slider.value = window.report.slider.max;
    window.report.slider.dispatchEvent(new Event('input'));
    return { nodes: window.report.cy.nodes().length, at0, atEnd: window.shownColour(node),
      canvas: !!document.querySelector('#plot canvas') };
  });
  check(fetched.length === 0, 'the report loads nothing from outside its file', fetched.join(' '));
  check(reportView.nodes === 6 && reportView.canvas, 'the report shows the drawing and the plot', JSON.stringify(reportView));
  check(reportView.at0 !== reportView.atEnd, 'the report\'s slider recolours the nodes', JSON.stringify(reportView));
  check(!samePositions(mapkFile, await offline.evaluate(() => window.report.cy.nodes().map((n) => ({ id: n.id().slice(1), ...n.position() })))),
    'the report draws every node at its file position');
  const reportOut = await outOfView(offline, 'report');
  check(reportOut.length === 0, 'the report opens with every node in view', reportOut.join(' '));
  await shoot(offline, 'studio-report.png');
  await offline.close();

  // The exports: the band as a table and as SVG, the plot as PNG.
  const tsv = fs.readFileSync(await download(page, '#export-tsv', '.tsv'), 'utf8').trim().split('\n');
  const shownBand = await page.evaluate(() => window.studio.band);
  check(tsv.length === shownBand.times.length + 1 && tsv[0].split('\t').length === 1 + 3 * 6 &&
    Number(tsv[tsv.length - 1].split('\t')[0]) === shownBand.times[shownBand.times.length - 1],
  'the TSV holds a row per time and mean, 5% and 95% per reactant', tsv[0]);
  const svg = fs.readFileSync(await download(page, '#export-svg', '.svg'), 'utf8');
  check(/^<svg [^>]*xmlns="http:\/\/www.w3.org\/2000\/svg"/.test(svg) && /<polyline /.test(svg), 'the SVG plot is drawn from the band');
  const png = fs.readFileSync(await download(page, '#export-png', '.png'));
  check(png.subarray(1, 4).toString() === 'PNG' && png.length > 1000, 'the PNG plot is written');

  // Long runs stop from the page, keeping the runs finished.
  await page.$eval('#runs', (el) => { el.value = 100000; });
  await page.$eval('#horizon', (el) => { el.value = 100000; });
  await page.evaluate(() => { window.studio.band = null; });
  await page.click('#run');
  await page.waitForFunction(() => document.getElementById('progress').value > 0);
  await page.click('#stop');
  await page.waitForFunction(() => !document.getElementById('run').disabled);
  const stopped = await page.evaluate(() => ({ band: window.studio.band && window.studio.band.done, status: document.getElementById('run-status').textContent }));
  check(stopped.band > 0 && stopped.band < 100000 && /stopped/.test(stopped.status), 'Stop ends the runs and keeps those finished', JSON.stringify(stopped));

  // A page that goes away stops its runs: the next run is not refused as busy.
  await new Promise((resolve) => {
    const req = http.request({ host: '127.0.0.1', port: studio.port, method: 'POST',
      path: `/api/run?runs=100000&horizon=100000&token=${studio.token}`, headers: { 'Content-Length': 0 } }, (res) => {
      res.once('data', () => { req.destroy(); resolve(); });
    });
    req.end();
  });
  let again;
  for (const deadline = Date.now() + wait; Date.now() < deadline;) {
    again = await request(studio.port, { method: 'POST', pathname: `/api/run?runs=5&token=${studio.token}`, headers: { 'Content-Length': 0 } });
    if (again.status !== 409) break;
    await new Promise((r) => setTimeout(r, 200));
  }
  check(again.status === 200 && /"band"/.test(again.text), 'closing the connection stops its runs', `${again.status} ${again.text.slice(0, 200)}`);

  // A file chosen in the page is sent and opened from memory.
  const upload = await page.$('#upload');
  await upload.uploadFile(path.join(source, 'examples/p53-mdm2-feedback.xgmml'));
  await page.waitForFunction(() => window.studio.network.name === 'p53-mdm2-feedback.xgmml');
  check(!samePositions(path.join(source, 'examples/p53-mdm2-feedback.xgmml'), await positionsOnPage(page)), 'a file chosen in the page opens at its positions');
  await page.select('#folder-files', 'growth-factor-integration.xgmml');
  await page.waitForFunction(() => window.studio.network.name === 'growth-factor-integration.xgmml');
  check(!samePositions(path.join(source, 'examples/growth-factor-integration.xgmml'), await positionsOnPage(page)), 'a file of the folder opens at its positions');

  // ---- refusals, over plain HTTP ----
  const p = studio.port;
  const t = studio.token;
  // Sparse: the size counts, not the bytes on disk.
  fs.closeSync(fs.openSync(path.join(folder, 'huge.xgmml'), 'w'));
  fs.truncateSync(path.join(folder, 'huge.xgmml'), 100000000);
  const cases = [
    { what: 'opening a network of 100 MB', method: 'POST', pathname: '/api/open?path=huge.xgmml&token=' + t, headers: { 'Content-Length': 0 }, status: 413, says: /100\.0 MB/ },
    { what: 'a request without the token', pathname: '/api/network', status: 403 },
    { what: 'a wrong token', pathname: '/api/network?token=' + '0'.repeat(32), status: 403 },
    { what: 'a foreign Host', pathname: '/api/network?token=' + t, headers: { Host: 'rebind.example:' + p }, status: 403 },
    { what: 'another port in Host', pathname: '/api/network?token=' + t, headers: { Host: '127.0.0.1:' + (p + 1) }, status: 403 },
    { what: 'a foreign Origin', method: 'POST', pathname: '/api/stop?token=' + t, headers: { Origin: 'http://evil.example' }, status: 403 },
    { what: 'a path with ..', method: 'POST', pathname: '/api/open?path=..%2Fdocs%2Fverify.md&token=' + t, headers: { 'Content-Length': 0 }, status: 400 },
    { what: 'an absolute path', method: 'POST', pathname: '/api/open?path=%2Fetc%2Fpasswd&token=' + t, headers: { 'Content-Length': 0 }, status: 400 },
    { what: 'a network of 100 MB', method: 'POST', pathname: '/api/upload?name=big.xgmml&token=' + t, headers: { 'Content-Length': 100000000 }, status: 413, says: /100\.0 MB/ },
  ];
  for (const c of cases) {
    const r = await request(p, c);
    check(r.status === c.status && (!c.says || c.says.test(r.text)), `refused: ${c.what}`, `${r.status} ${r.text}`);
  }
  const cookie = await request(p, { pathname: '/?token=' + t });
  const kept = (cookie.headers['set-cookie'] || [''])[0].split(';')[0];
  const withCookie = await request(p, { pathname: '/api/network', headers: { Cookie: kept } });
  check(cookie.status === 200 && withCookie.status === 200, 'the token is kept in a cookie after the first request', `${cookie.status} ${withCookie.status}`);
  // A link inside the folder that leads out of it.
  await page.close();
  await stopStudio(studio);

  const linkDir = path.join(work, 'linked');
  fs.mkdirSync(linkDir);
  fs.copyFileSync(mapkFile, path.join(linkDir, 'mapk.xgmml'));
  fs.symlinkSync(path.join(source, 'examples/p53-mdm2-feedback.xgmml'), path.join(linkDir, 'outside.xgmml'));
  const linked = await startStudio(path.join(linkDir, 'mapk.xgmml'));
  const out = await request(linked.port, { method: 'POST', pathname: '/api/open?path=outside.xgmml&token=' + linked.token, headers: { 'Content-Length': 0 } });
  check(out.status === 400 && /outside/.test(out.text), 'refused: a link out of the opened folder', `${out.status} ${out.text}`);
  await stopStudio(linked);

  // ---- a 3.x export: imported, its notes and the checker's findings shown ----
  const threeFile = path.join(source, 'tests/studio/fixtures/three-x.xgmml');
  const three = await startStudio(threeFile);
  const threePage = await openStudio(three);
  check(!samePositions(threeFile, await positionsOnPage(threePage)), 'every node of the 3.x export at its file position',
    samePositions(threeFile, await positionsOnPage(threePage)));
  const threeOut = await outOfView(threePage);
  check(threeOut.length === 0, 'the 3.x export opens with every node in view', threeOut.join(' '));
  const shown = await threePage.evaluate(() => ({
    title: document.getElementById('title').textContent,
    notes: document.querySelectorAll('#notes li').length,
    badges: [...document.querySelectorAll('.badge')].map((b) => b.dataset.element + ' ' + b.className),
    findings: [...document.querySelectorAll('#findings li')].map((li) => li.textContent),
    shapes: window.studio.cy.nodes().map((n) => n.style('shape')),
  }));
  check(/imported/.test(shown.title) && shown.notes === 6, 'the 3.x export is imported and its six notes listed', JSON.stringify(shown));
  check(shown.badges.length === 1 && /^n4 badge warning$/.test(shown.badges[0]) &&
    shown.findings.some((f) => /Orphan.*not in the model/.test(f)), 'the checker\'s warning is a badge on its node and in the list', JSON.stringify(shown));
  check(JSON.stringify(shown.shapes) === JSON.stringify(['round-rectangle', 'ellipse', 'diamond', 'rectangle']), 'the file\'s shapes are drawn', JSON.stringify(shown.shapes));
  const badge = await threePage.$('.badge');
  await badge.hover();
  const tip = await threePage.$eval('#tooltip', (el) => (el.hidden ? '' : el.textContent));
  check(/not in the model/.test(tip), 'the finding\'s message shows on hover', tip);
  const threeBand = await runIn(threePage, 50);
  check(threeBand.done === 50, 'the imported network runs');
  await shoot(threePage, 'studio-findings.png');
  await threePage.close();
  await stopStudio(three);

  // ---- measured, not asserted ----
  if (args.measure) {
    const big = path.join(work, 'thousand.xgmml');
    let xml = '<?xml version="1.0" encoding="UTF-8"?>\n<graph label="thousand" directed="1" xmlns:cy="http://www.cytoscape.org" xmlns="http://www.cs.rpi.edu/XGMML">\n';
    for (let i = 0; i < 1000; i++) {
      xml += `  <node label="N${i}" id="${i}"><att name="canonicalName" value="N${i}"/><att name="initialConcentration" value="${i % 7 === 0 ? 10 : 0}"/>` +
        `<att name="levels" value="15"/><att name="levels scale factor" value="1.0"/><graphics type="ELLIPSE" h="30" w="40" x="${(i % 40) * 70}" y="${Math.floor(i / 40) * 60}" fill="#ffcc66"/></node>\n`;
    }
    for (let i = 0; i < 1000; i++) {
      const a = i, b = (i + 1) % 1000;
      xml += `  <edge label="e${i}" source="${a}" target="${b}" id="e${i}"><att name="k" value="0.01"/><att name="scenario" value="1"/>` +
        `<att name="increment" value="1"/><graphics cy:targetArrow="6"/></edge>\n`;
    }
    fs.writeFileSync(big, xml + '</graph>\n');
    const bigStudio = await startStudio(big);
    const bigPage = await newPage();
    const t0 = Date.now();
    await bigPage.goto(bigStudio.url);
    await bigPage.waitForSelector('body[data-ready="1"]');
    await bigPage.waitForFunction(() => window.studio.metrics.firstDrawMs !== undefined);
    const ready = Date.now() - t0;
    const draw = await bigPage.evaluate(() => window.studio.metrics);
    const bigOut = await outOfView(bigPage);
    check(bigOut.length === 0, 'the 1,000-reaction network opens with every node in view', `${bigOut.length} out: ${bigOut.slice(0, 5).join(' ')}`);
    console.log(`measured: 1,000-reaction network: first drawing on screen ${draw.drawnAtMs.toFixed(0)} ms after the page was asked for ` +
      `(${draw.firstDrawMs.toFixed(0)} ms after the network arrived); page ready and drawn ${ready} ms after loading began`);
    await runIn(bigPage, 20, 50);
    const fps = await bigPage.evaluate(() => new Promise((resolve) => {
      const slider = document.getElementById('slider');
      let frames = 0;
      const start = performance.now();
      const step = () => {
        slider.value = frames % (Number(slider.max) + 1);
        slider.dispatchEvent(new Event('input'));
        frames++;
        if (performance.now() - start < 3000) requestAnimationFrame(step);
        else resolve(frames / ((performance.now() - start) / 1000));
      };
      requestAnimationFrame(step);
    }));
    console.log(`measured: slider on 1,000 nodes: ${fps.toFixed(1)} frames a second`);
    await bigPage.close();
    await stopStudio(bigStudio);
    const mapk2 = await startStudio(mapkFile);
    const mapkPage = await openStudio(mapk2);
    await runIn(mapkPage, 1000);
    console.log(`measured: 1,000 runs of MAPK shown ${(await mapkPage.evaluate(() => window.studio.metrics.runShownMs)).toFixed(0)} ms after Run`);
    await mapkPage.close();
    await stopStudio(mapk2);
  }
} catch (error) {
  check(false, 'the browser test ran to its end', error.stack);
} finally {
  await browser.close().catch(() => {});
  try { process.kill(browserPid, 'SIGKILL'); } catch { /* already gone */ }
}
console.log(failures ? `${failures} failed` : 'all passed');
process.exit(failures ? 1 : 0);
