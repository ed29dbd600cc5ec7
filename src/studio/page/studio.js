// The studio's page: opens a network, draws it as drawn, runs it, asks
// its queries and keeps what was made. Every call goes to the server that
// served the page; the token came in the address and stays in a cookie.
import './studio.css';
import { drawNetwork, makeColourer, colourByState, plotBand, bandTsv, bandSvg, measurementHooks } from './view.js';

const $ = (id) => document.getElementById(id);
const state = { network: null, cy: null, band: null, chosen: [], colour: null, plot: null, playing: false, metrics: {} };
window.studio = state;  // for the browser tests and the curious

async function call(method, path, body) {
  return answer(await fetch(path, { method, body, credentials: 'same-origin' }));
}

async function answer(response) {
  const type = response.headers.get('Content-Type') || '';
  const value = type.includes('json') ? await response.json() : await response.text();
  if (!response.ok) throw new Error(value.error || value || response.statusText);
  return value;
}

function say(element, text, error) {
  element.textContent = text;
  element.classList.toggle('error', !!error);
}

function save(name, data, type) {
  const url = URL.createObjectURL(data instanceof Blob ? data : new Blob([data], { type }));
  const a = document.createElement('a');
  a.href = url;
  a.download = name;
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 1000);
}

function stem() { return (state.network?.name || 'network').replace(/\.[^.]*$/, ''); }

// ---- opening and drawing ----

function show(network) {
  const started = performance.now();
  if (state.network && state.network.name !== network.name) state.data = null;
  state.network = network;
  state.band = null;
  state.colour = null;
  state.chosen = [];
  $('title').textContent = network.name + (network.imported ? ' (3.x export, imported)' : '');
  if (state.cy) state.cy.destroy();
  state.cy = drawNetwork($('graph'), network);
  state.cy.on('tap', 'node', (e) => choose(e.target, e.originalEvent && (e.originalEvent.shiftKey || e.originalEvent.ctrlKey)));
  state.cy.on('tap', 'edge', (e) => chooseEdge(e.target));
  state.cy.on('mouseover', 'node, edge', (e) => hover(e.target, e.originalEvent));
  state.cy.on('mouseout', 'node, edge', () => { $('tooltip').hidden = true; });
  // Times of the first frame drawn: after the network arrived, and after
  // the page was asked for (the navigation's start).
  state.cy.one('render', () => {
    const now = performance.now();
    state.metrics.firstDrawMs = now - started;
    state.metrics.drawnAtMs = now;
  });
  showFindings(network);
  showChanges(network);
  if (state.data) drawData();
  $('horizon').value = network.horizon;
  $('queries').value = network.queries || '';
  say($('answers'), network.conversionError || '', !!network.conversionError);
  $('element').textContent = 'Click a node or an edge.';
  $('plot').innerHTML = '';
  $('slider').disabled = $('play').disabled = true;
  $('time-label').textContent = 'time –';
  $('run').disabled = $('ask').disabled = !!network.conversionError;
  $('trace-box').hidden = true;
  showFit(null);
  state.traces = [];
  state.traceAt = null;
}

function showChanges(network) {
  const settings = $('settings');
  settings.innerHTML = '';
  settings.appendChild(table([['seconds per point', valueInput('graph.secondsPerPoint', String(network.settings.secondsPerPoint))],
    ['time scale factor', valueInput('graph.timeScaleFactor', String(network.settings.timeScaleFactor))]]));
  const list = $('changes');
  list.innerHTML = '';
  for (const change of network.changes) {
    const li = document.createElement('li');
    li.textContent = change + ' ';
    const undo = document.createElement('button');
    undo.textContent = 'undo';
    undo.onclick = async () => show(await call('POST', '/api/edit?undo=1&change=' + encodeURIComponent(change)));
    li.appendChild(undo);
    list.appendChild(li);
  }
  $('change-count').textContent = `(${network.changes.length})`;
}

function findingsOf(network, element) {
  if (element.isNode()) return network.findings.filter((f) => 'n' + f.node === element.id());
  return network.findings.filter((f) => f.edge === element.data('index'));
}

function describe(f) {
  const place = f.line ? `line ${f.line}, column ${f.column}: ` : '';
  return `${place}${f.severity}: ${f.message}` + (f.notes || []).map((n) => `\n  note: ${n.message}`).join('');
}

function showFindings(network) {
  const list = $('findings');
  list.innerHTML = '';
  for (const el of document.querySelectorAll('.badge')) el.remove();
  const badges = [];
  for (const f of network.findings) {
    const li = document.createElement('li');
    li.className = f.severity;
    li.textContent = describe(f);
    const element = f.node !== undefined ? state.cy.getElementById('n' + f.node)
      : f.edge !== undefined ? state.cy.getElementById('e' + f.edge) : null;
    if (element && element.nonempty()) {
      element.addClass(f.severity === 'note' ? '' : f.severity);
      li.onclick = () => { state.cy.elements().unselect(); element.select(); state.cy.animate({ center: { eles: element } }); };
      if (!badges.some((b) => b.element.same(element))) badges.push({ element, severity: f.severity });
      else if (f.severity === 'error') badges.find((b) => b.element.same(element)).severity = 'error';
    }
    list.appendChild(li);
  }
  $('finding-count').textContent = `(${network.findings.length})` + (network.imported ? ', places in the imported text' : '');
  // Badges ride on the drawing: a dot at the top right of each element
  // that has findings, its messages on hover.
  for (const b of badges) {
    const dot = document.createElement('div');
    dot.className = 'badge ' + b.severity;
    dot.textContent = '!';
    dot.dataset.element = b.element.id();
    dot.onmouseover = (e) => hover(b.element, e);
    dot.onmouseout = () => { $('tooltip').hidden = true; };
    $('graph').appendChild(dot);
    b.dot = dot;
  }
  const place = () => {
    for (const b of badges) {
      const box = b.element.renderedBoundingBox();
      b.dot.style.left = `${box.x2 - 8}px`;
      b.dot.style.top = `${box.y1 - 8}px`;
    }
  };
  state.cy.on('render', place);
  place();
  const notes = $('notes');
  notes.innerHTML = '';
  for (const n of network.importNotes) {
    const li = document.createElement('li');
    li.className = n.severity;
    li.textContent = describe(n);
    notes.appendChild(li);
  }
  $('note-count').textContent = `(${network.importNotes.length})`;
  $('notes-panel').open = network.importNotes.length > 0;
}

function hover(element, event) {
  const found = findingsOf(state.network, element);
  if (!found.length || !event) return;
  const tip = $('tooltip');
  tip.textContent = found.map(describe).join('\n');
  tip.style.left = `${event.clientX + 12}px`;
  tip.style.top = `${event.clientY + 12}px`;
  tip.hidden = false;
}

// A click shows the node's curve alone; with Shift or Ctrl it joins the
// curves shown.
// A value of the network as an input: a change is sent when the input is
// left or Enter is pressed, and a refusal is shown under it.
function valueInput(name, value) {
  const wrap = document.createElement('span');
  const input = document.createElement('input');
  input.value = value ?? '';
  input.dataset.name = name;
  input.size = 10;
  const refusal = document.createElement('div');
  refusal.className = 'refusal';
  const send = async () => {
    if (input.value === (value ?? '')) return;
    try {
      const network = await call('POST', '/api/edit?change=' + encodeURIComponent(`${name}=${input.value}`));
      const selected = state.cy.$(':selected').map((e) => e.id());
      show(network);
      for (const id of selected) state.cy.getElementById(id).select().emit('tap');
    } catch (error) {
      refusal.textContent = error.message;
      input.classList.add('refused');
    }
  };
  input.onchange = send;
  input.onkeydown = (e) => { if (e.key === 'Enter') send(); };
  wrap.append(input, refusal);
  return wrap;
}

function table(rows) {
  const t = document.createElement('table');
  for (const [k, v] of rows) {
    const tr = t.insertRow();
    tr.insertCell().textContent = k;
    const cell = tr.insertCell();
    if (v instanceof Node) cell.appendChild(v);
    else cell.textContent = v ?? '–';
  }
  return t;
}

function choose(node, adding) {
  const n = state.network.nodes.find((x) => 'n' + x.id === node.id());
  const box = $('element');
  box.innerHTML = '';
  box.appendChild(table([['node', n.label], ['reactant', n.modelName],
    ['initial level', valueInput(`${n.label}.initialConcentration`, n.initialConcentration)],
    ['levels', valueInput(`${n.label}.levels`, n.levels)]]));
  if (n.reactant !== null && n.reactant !== undefined) {
    const others = adding ? state.chosen.filter((r) => r !== n.reactant) : [];
    state.chosen = [n.reactant, ...others].slice(0, 8);
    redrawPlot();
  }
}

function chooseEdge(edge) {
  const e = state.network.edges[edge.data('index')];
  const box = $('element');
  box.innerHTML = '';
  const name = e.id ?? e.label;
  box.appendChild(table([['edge', e.label], ['kind', e.activation ? 'activation' : 'inhibition'],
    ['k', valueInput(`${name}.k`, e.k)], ['process', e.process],
    ['scenario', valueInput(`${name}.scenario`, e.scenario)], ['increment', valueInput(`${name}.increment`, e.increment)]]));
}

async function openFolderFile(path) {
  try {
    show(await call('POST', '/api/open?path=' + encodeURIComponent(path)));
  } catch (error) {
    say($('answers'), error.message, true);
  }
}

async function upload(file) {
  try {
    show(await call('POST', '/api/upload?name=' + encodeURIComponent(file.name), file));
  } catch (error) {
    say($('answers'), error.message, true);
  }
}

// ---- runs ----

async function run() {
  const params = new URLSearchParams({ runs: $('runs').value, horizon: $('horizon').value, seed: $('seed').value });
  $('run').disabled = true;
  $('stop').disabled = false;
  say($('run-status'), 'starting…');
  showFit(null);
  $('progress').value = 0;
  const started = performance.now();
  try {
    const response = await fetch('/api/run?' + params, { method: 'POST', credentials: 'same-origin', body: $('conditions').value });
    if (!response.ok) throw new Error((await response.json()).error);
    const reader = response.body.getReader();
    const decoder = new TextDecoder();
    let text = '';
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      text += decoder.decode(value, { stream: true });
      let newline;
      while ((newline = text.indexOf('\n')) >= 0) {
        const message = JSON.parse(text.slice(0, newline));
        text = text.slice(newline + 1);
        if (message.error) throw new Error(message.error);
        if (message.total) {
          $('progress').max = message.total;
          $('progress').value = message.done;
          say($('run-status'), `${message.done} of ${message.total} runs`);
        }
        if (message.band) showBand(message.band, started, message.conditions || []);
        if (message.fit) showFit(message.fit);
        if (message.fitError) say($('data-status'), message.fitError, true);
      }
    }
  } catch (error) {
    say($('run-status'), error.message, true);
  } finally {
    $('run').disabled = false;
    $('stop').disabled = true;
  }
}

function showBand(band, started, conditions) {
  if (!band.done) { say($('run-status'), 'stopped before any run finished', true); return; }
  state.band = band;
  state.conditionBands = conditions;
  say($('run-status'), `${band.done} runs` + (band.done < Number($('runs').value) ? ' (stopped)' : ''));
  state.colour = makeColourer(state.cy, state.network, band);
  const slider = $('slider');
  slider.max = band.times.length - 1;
  slider.value = band.times.length - 1;
  slider.disabled = $('play').disabled = false;
  if (!state.chosen.length) state.chosen = state.network.reactants.map((_, i) => i).slice(0, 6);
  setTime(Number(slider.value));
  redrawPlot();
  state.metrics.runShownMs = performance.now() - started;
}

function setTime(at) {
  if (!state.band) return;
  state.cy.edges('.fired').removeClass('fired');
  state.colour(at);
  $('time-label').textContent = `time ${state.band.times[at].toFixed(2)}`;
  if (state.plot) state.plot.setCursor({ left: state.plot.valToPos(state.band.times[at], 'x'), top: 10 });
}

function redrawPlot() {
  if (!state.band) return;
  if (state.plot) state.plot.destroy();
  state.plot = plotBand($('plot'), state.network, state.band, state.chosen, { height: 280, overlays: state.conditionBands, hooks: measurementHooks(state.data, state.chosen, (n) => { state.metrics.dataPointsDrawn = n; }) });
}

function play() {
  state.playing = !state.playing;
  $('play').textContent = state.playing ? 'Pause' : 'Play';
  const slider = $('slider');
  if (state.playing && Number(slider.value) >= Number(slider.max)) slider.value = 0;
  const step = () => {
    if (!state.playing) return;
    const next = Number(slider.value) + 1;
    if (next > Number(slider.max)) { play(); return; }
    slider.value = next;
    setTime(next);
    requestAnimationFrame(step);
  };
  if (state.playing) requestAnimationFrame(step);
}

// ---- data ----

// The fit statistic of the data against the runs' means at the measured
// times, per condition and observable, computed by the server after the
// runs; null hides it.
function showFit(fits) {
  state.fit = fits;
  const box = $('fit');
  const was = box.hidden;
  const t = $('fit-table');
  t.innerHTML = '';
  if (fits) {
    const head = t.insertRow();
    for (const h of ['condition', 'observable', 'points', 'sum of squares', 'χ²']) {
      const th = document.createElement('th');
      th.textContent = h;
      head.appendChild(th);
    }
    const number = (x) => (x === null ? '–' : String(Number(x.toPrecision(5))));
    for (const f of fits) {
      const tr = t.insertRow();
      for (const v of [f.condition, f.observable, String(f.points), number(f.sumSquares), number(f.chiSquare)]) tr.insertCell().textContent = v;
    }
  }
  box.hidden = !fits;
  // The plot takes the width the table, now whole, leaves it.
  if (box.hidden !== was) redrawPlot();
}

async function loadData(file) {
  try {
    state.data = await call('POST', '/api/data?name=' + encodeURIComponent(file.name), file);
    state.dataName = file.name;
    say($('data-status'), `${state.data.measurements.length} measurements of ${state.data.observables.length} observables from ${file.name}; ` +
      'each run from now on gives their fit');
    showFit(null);
    drawData();
  } catch (error) {
    say($('data-status'), error.message, true);
  }
  $('data-panel').open = true;
}

// The observables join the curves shown; their points are drawn by the plot.
function drawData() {
  const list = $('data-list');
  list.innerHTML = '';
  for (const o of state.data.observables) {
    const li = document.createElement('li');
    li.textContent = o.label + (o.reactant === null ? ' (not in the model)' : '');
    list.appendChild(li);
    if (o.reactant !== null && !state.chosen.includes(o.reactant)) state.chosen.push(o.reactant);
  }
  $('data-count').textContent = `(${state.data.measurements.length})`;
  redrawPlot();
}

// ---- queries ----

// The witness paths in quorvel-verify's printed answers: per formula its
// initial state and each step's process and state after it.
function parseTraces(text) {
  const traces = [];
  let current = null;
  let formula = null;
  for (const line of text.split('\n')) {
    let m;
    if ((m = /^Verifying formula (\d+)/.exec(line))) {
      formula = Number(m[1]);
      current = null;
    } else if (/^ {4}Shortest path \(/.test(line)) {
      current = { formula, steps: [] };
      traces.push(current);
    } else if (current && (m = /^ {4}(?:initial|\d+\. (\S+)(?: \(.*\))?): (.*)$/.exec(line))) {
      const values = {};
      for (const pair of m[2].split(' ')) {
        const at = pair.indexOf('=');
        if (at > 0) values[pair.slice(0, at)] = Number(pair.slice(at + 1));
      }
      current.steps.push({ process: m[1] || null, values });
    } else {
      current = null;
    }
  }
  return traces;
}

function showTraces(traces) {
  state.traces = traces;
  $('trace-box').hidden = traces.length === 0;
  const select = $('trace-formula');
  select.innerHTML = '';
  traces.forEach((t, i) => {
    const o = document.createElement('option');
    o.value = i;
    o.textContent = `formula ${t.formula}: ${t.steps.length - 1} steps`;
    select.appendChild(o);
  });
  if (traces.length) showStep(0, 0);
}

// One step of a witness: the reaction that fired is marked on the drawing
// and the nodes show the state after it.
function showStep(trace, step) {
  const t = state.traces[trace];
  state.traceAt = { trace, step };
  const s = t.steps[step];
  state.cy.edges('.fired').removeClass('fired');
  if (s.process) {
    const e = state.network.edges.find((x) => x.process === s.process);
    if (e) state.cy.getElementById('e' + e.index).addClass('fired');
  }
  colourByState(state.cy, state.network, s.values);
  $('trace-step').textContent = step === 0 ? `initial (of ${t.steps.length - 1})` : `step ${step} of ${t.steps.length - 1}: ${s.process}`;
}

async function ask() {
  $('ask').disabled = true;
  say($('answers'), 'asking…');
  try {
    const trace = $('trace').checked ? '&trace=1' : '';
    const a = await call('POST', '/api/query?seed=' + encodeURIComponent($('seed').value) + trace, $('queries').value);
    say($('answers'), a.text + a.error, !!a.error);
    showTraces(parseTraces(a.text));
  } catch (error) {
    say($('answers'), error.message, true);
  } finally {
    $('ask').disabled = false;
  }
}

// ---- keeping ----

// Saves in the opened folder; over the opened file only when confirmed.
async function saveNetwork() {
  const suggested = stem() + (state.network.changes.length ? '-edited' : '') + '.xgmml';
  const name = prompt('Save the network in the opened folder as:', suggested);
  if (!name) return;
  const url = '/api/save?path=' + encodeURIComponent(name);
  try {
    await call('POST', url);
  } catch (error) {
    if (!/is the file opened/.test(error.message) || !confirm(error.message + '\n\nReplace the opened file?')) {
      say($('save-status'), error.message, true);
      return;
    }
    await call('POST', url + '&overwrite=1');
  }
  say($('save-status'), `saved as ${name}`);
}

async function report() {
  if (!state.band) { say($('run-status'), 'run first: the report shows the runs', true); return; }
  const [script, style] = await Promise.all([call('GET', '/page/report.js'), call('GET', '/page/report.css')]);
  const data = JSON.stringify({ network: state.network, band: state.band, chosen: state.chosen, measured: state.data || null,
    conditions: state.conditionBands || [],
    runs: state.band.done, seed: $('seed').value, made: new Date().toISOString() });
  // Nothing in the data may end the script element early.
  const safe = (text) => text.replace(/</g, '\\u003c');
  const html = `<!doctype html>\n<html lang="en"><head><meta charset="utf-8"><title>${state.network.name.replace(/[<&]/g, '')} — quorvel-studio report</title>\n` +
    `<style>${style}</style></head><body><div id="report"></div>\n<script>window.QUORVEL_REPORT=${safe(data)};</script>\n` +
    `<script>${script.replace(/<\/script/gi, '<\\/script')}</script>\n</body></html>\n`;
  save(stem() + '-report.html', html, 'text/html');
}

function wire() {
  $('upload').onchange = (e) => e.target.files[0] && upload(e.target.files[0]);
  $('folder-files').onchange = (e) => e.target.value && openFolderFile(e.target.value);
  $('run').onclick = run;
  $('stop').onclick = () => call('POST', '/api/stop');
  $('ask').onclick = ask;
  $('slider').oninput = (e) => setTime(Number(e.target.value));
  $('play').onclick = play;
  $('save').onclick = () => saveNetwork().catch((error) => say($('save-status'), error.message, true));
  $('download-network').onclick = () => { location.href = '/api/saved'; };
  $('data').onchange = (e) => e.target.files[0] && loadData(e.target.files[0]);
  $('download-model').onclick = () => { location.href = '/api/model'; };
  $('download-queries').onclick = () => { location.href = '/api/queries'; };
  $('export-tsv').onclick = () => state.band && save(stem() + '-band.tsv', bandTsv(state.network, state.band), 'text/tab-separated-values');
  $('export-svg').onclick = () => state.band && save(stem() + '-plot.svg', bandSvg(state.network, state.band, state.chosen), 'image/svg+xml');
  $('export-png').onclick = () => state.plot && state.plot.ctx.canvas.toBlob((b) => save(stem() + '-plot.png', b));
  $('export-report').onclick = report;
  $('trace-formula').onchange = (e) => showStep(Number(e.target.value), 0);
  $('trace-back').onclick = () => state.traceAt && showStep(state.traceAt.trace, Math.max(0, state.traceAt.step - 1));
  $('trace-next').onclick = () => state.traceAt && showStep(state.traceAt.trace,
    Math.min(state.traces[state.traceAt.trace].steps.length - 1, state.traceAt.step + 1));
}

async function start() {
  wire();
  const opening = window.quorvelOpening;
  const [files, network] = await Promise.all(opening
    ? [opening.files.then(answer), opening.network.then(answer)]
    : [call('GET', '/api/files'), call('GET', '/api/network')]);
  state.metrics.networkAtMs = performance.now();
  for (const f of files.files) {
    const o = document.createElement('option');
    o.value = o.textContent = f;
    $('folder-files').appendChild(o);
  }
  if (!network.none) show(network);
  document.body.dataset.ready = '1';
}

start();
