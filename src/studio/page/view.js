// What the studio and its offline report both show: the network as it was
// drawn, coloured by the runs' mean levels at one time, and the time
// courses of the chosen reactants with their 5-95% band.
import cytoscape from 'cytoscape';
import uPlot from 'uplot';
import 'uplot/dist/uPlot.min.css';
import { nodeFills } from './node_fills.js';

// The editor's node shapes, by the names its files use.
const shapes = {
  ELLIPSE: 'ellipse', RECTANGLE: 'rectangle', RECT: 'rectangle', ROUND_RECTANGLE: 'round-rectangle',
  ROUNDED_RECTANGLE: 'round-rectangle', TRIANGLE: 'triangle', DIAMOND: 'diamond', HEXAGON: 'hexagon',
  OCTAGON: 'octagon', PARALLELOGRAM: 'rhomboid', VEE: 'vee',
};

const palette = ['#1f77b4', '#d62728', '#2ca02c', '#9467bd', '#ff7f0e', '#17becf', '#8c564b', '#e377c2', '#7f7f7f', '#bcbd22'];
export function seriesColour(i) { return palette[i % palette.length]; }

function number(text, fallback) {
  const x = Number(text);
  return text !== null && text !== undefined && text !== '' && Number.isFinite(x) ? x : fallback;
}

// A level as a fraction of the node's levels, shown from white to a deep red.
export function levelColour(fraction) {
  const f = Math.max(0, Math.min(1, fraction));
  const r = Math.round(255 - f * (255 - 165));
  const g = Math.round(255 - f * 255);
  const b = Math.round(255 - f * 230);
  return `rgb(${r},${g},${b})`;
}

export function drawNetwork(container, network, options = {}) {
  const elements = [];
  for (const n of network.nodes) {
    elements.push({
      group: 'nodes',
      data: {
        id: 'n' + n.id, label: n.label ?? n.id, fill: n.fill || '#dddddd', outline: n.outline || '#333333',
        w: number(n.w, 60), h: number(n.h, 40), shape: shapes[(n.type || '').toUpperCase()] || 'ellipse',
        reactant: n.reactant,
      },
      position: network.positions ? { x: n.x, y: n.y } : undefined,
    });
  }
  const ids = new Set(network.nodes.map((n) => n.id));
  for (const e of network.edges) {
    if (!ids.has(e.source) || !ids.has(e.target)) continue;
    elements.push({
      group: 'edges',
      data: { id: 'e' + e.index, source: 'n' + e.source, target: 'n' + e.target, index: e.index },
      classes: e.activation ? 'activation' : 'inhibition',
    });
  }
  // Large networks are drawn with straight edges and without the labels
  // too small to read, which keeps the slider's redraws fast.
  const large = network.nodes.length + network.edges.length > 600;
  // With the file's positions the view is fitted here, from the positions
  // and sizes at hand: cytoscape.js' own fit would style and measure every
  // element before the first frame only to find the same box.
  const view = network.positions ? fittedView(container, elements) : {};
  const cy = cytoscape({
    container,
    elements,
    ...view,
    pixelRatio: large ? 1 : 'auto',
    layout: network.positions ? { name: 'preset', fit: !view.zoom } : { name: 'cose', animate: false },
    minZoom: 0.05,
    maxZoom: 8,
    style: [
      {
        selector: 'node',
        style: {
          label: 'data(label)', shape: 'data(shape)', width: 'data(w)', height: 'data(h)',
          'background-color': 'data(fill)', 'border-color': 'data(outline)', 'border-width': 2,
          'text-valign': 'center', 'text-halign': 'center', 'font-size': 12, 'font-weight': 'bold',
          'text-wrap': 'wrap', 'text-max-width': 80, 'min-zoomed-font-size': large ? 7 : 0,
        },
      },
      // The runs' colours are painted beneath (node_fills.js).
      { selector: 'node.painted', style: { 'background-opacity': 0 } },
      { selector: 'node:selected', style: { 'border-color': '#0a58ca', 'border-width': 5 } },
      { selector: 'node.error', style: { 'border-color': '#c00000', 'border-width': 4, 'border-style': 'double' } },
      { selector: 'node.warning', style: { 'border-color': '#e69500', 'border-width': 4, 'border-style': 'double' } },
      { selector: 'edge', style: { width: 2, 'curve-style': large ? 'straight' : 'bezier', 'line-color': '#444', 'target-arrow-color': '#444' } },
      { selector: 'edge.activation', style: { 'target-arrow-shape': 'triangle' } },
      { selector: 'edge.inhibition', style: { 'target-arrow-shape': 'tee', 'line-color': '#8a1c1c', 'target-arrow-color': '#8a1c1c' } },
      { selector: 'edge.error', style: { 'line-color': '#c00000', 'line-style': 'dashed' } },
      { selector: 'edge.warning', style: { 'line-color': '#e69500', 'line-style': 'dashed' } },
      { selector: 'edge.fired', style: { width: 6, 'line-color': '#ff8c00', 'target-arrow-color': '#ff8c00' } },
      { selector: 'edge:selected', style: { width: 5, 'line-color': '#0a58ca', 'target-arrow-color': '#0a58ca' } },
    ],
    ...options,
  });
  styleFresh(cy);
  return cy;
}

// The zoom and pan that show every node whole with a margin of 30 pixels,
// as cytoscape.js' fit does. A label is centred on its node and wraps at 80
// pixels (`text-max-width`), so a node is taken as at least that wide; a
// reaction of a node on itself is drawn as a loop out of its upper left, so
// such a node is taken as half again as wide and tall on that side.
export function fittedView(container, elements, margin = 30) {
  const loops = new Set();
  for (const e of elements) if (e.group === 'edges' && e.data.source === e.data.target) loops.add(e.data.source);
  let x1 = Infinity, y1 = Infinity, x2 = -Infinity, y2 = -Infinity;
  for (const e of elements) {
    if (e.group !== 'nodes' || !e.position) continue;
    const halfW = Math.max(e.data.w, 80) / 2 + 2, halfH = Math.max(e.data.h, 16) / 2 + 2;
    const loop = loops.has(e.data.id) ? 0.5 : 0;
    x1 = Math.min(x1, e.position.x - halfW - loop * e.data.w);
    x2 = Math.max(x2, e.position.x + halfW);
    y1 = Math.min(y1, e.position.y - halfH - loop * e.data.h);
    y2 = Math.max(y2, e.position.y + halfH);
  }
  const width = container.clientWidth, height = container.clientHeight;
  if (!(x2 > x1) || !(y2 > y1) || width <= 2 * margin || height <= 2 * margin) return {};
  const zoom = Math.max(0.05, Math.min(8, (width - 2 * margin) / (x2 - x1), (height - 2 * margin) / (y2 - y1)));
  return { zoom, pan: { x: (width - zoom * (x1 + x2)) / 2, y: (height - zoom * (y1 + y2)) / 2 } };
}

// Styles every element once, before the first frame. For each property it
// sets, cytoscape.js clears the element's caches of bounds and style (and
// its edges') and sends an event that has the renderer measure it again; on
// a drawing not yet drawn there is nothing to clear, and the renderer has
// every new element queued to measure already. That bookkeeping is half the
// styling of a large network. It is left out of this first pass only; later
// changes of style go through it as usual.
function styleFresh(cy) {
  const style = cy.style();
  if (typeof style.checkTriggers !== 'function') return;
  const own = Object.prototype.hasOwnProperty.call(style, 'checkTriggers');
  const checks = style.checkTriggers;
  style.checkTriggers = () => {};
  try {
    cy.elements().forEach((e) => { e.pstyle('width'); });
  } finally {
    if (own) style.checkTriggers = checks;
    else delete style.checkTriggers;
  }
}

// Levels of each drawn node, for the fraction its colour shows.
function levelsOf(network) {
  const levels = new Map();
  for (const n of network.nodes) levels.set('n' + n.id, Math.max(1, number(n.levels, 1)));
  return levels;
}

// Colours every node with a reactant by its mean level at grid point `at`.
// Colours come in 64 steps and the fills are painted again only when a
// node's step changed: from one slider position to the next most keep theirs.
export function makeColourer(cy, network, band) {
  const levels = levelsOf(network);
  const nodes = cy.nodes().filter((n) => n.data('reactant') !== null && n.data('reactant') !== undefined);
  const series = nodes.map((n) => band.series[n.data('reactant')]);
  const scale = nodes.map((n) => 1 / levels.get(n.id()));
  const fills = nodeFills(cy);
  const steps = [];
  for (let i = 0; i <= 63; i++) steps.push(levelColour(i / 63));
  const shown = new Int16Array(nodes.length);
  let painted = false;
  return (at) => {
    let changed = !painted || nodes.some((n, i) => fills.colour(n) !== steps[shown[i]]);
    for (let i = 0; i < nodes.length; i++) {
      const step = Math.round(Math.max(0, Math.min(1, series[i].mean[at] * scale[i])) * 63);
      if (step !== shown[i]) { shown[i] = step; changed = true; }
    }
    if (!changed) return;
    fills.set(nodes, (n, i) => steps[shown[i]]);
    painted = true;
  };
}

// Colours the nodes by the values of one state ({ name: value }), as a
// fraction of their levels; nodes whose reactant the state omits keep theirs.
export function colourByState(cy, network, values) {
  const levels = levelsOf(network);
  const nodes = [], colours = [];
  for (const n of network.nodes) {
    const node = cy.getElementById('n' + n.id);
    if (!(n.modelName in values) || node.empty()) continue;
    nodes.push(node);
    colours.push(levelColour(values[n.modelName] / levels.get('n' + n.id)));
  }
  nodeFills(cy).set(nodes, (node, i) => colours[i]);
}

// The time courses of the reactants `chosen` (indexes into band.series):
// a line for the mean and a shaded 5-95% band for each; `points` adds
// measurements with error bars.
export function plotBand(container, network, band, chosen, options = {}) {
  container.innerHTML = '';
  const data = [band.times];
  const series = [{ label: 'time' }];
  const bands = [];
  chosen.forEach((r, i) => {
    const colour = seriesColour(i);
    const s = band.series[r];
    const base = data.length;
    data.push(s.mean, s.high, s.low);
    series.push({ label: network.reactants[r], stroke: colour, width: 2 });
    series.push({ label: network.reactants[r] + ' 95%', stroke: colour + '55', width: 1, points: { show: false } });
    series.push({ label: network.reactants[r] + ' 5%', stroke: colour + '55', width: 1, points: { show: false } });
    bands.push({ series: [base + 1, base + 2], fill: colour + '22' });
  });
  // Each condition's means, dashed, over the same times.
  const overlays = (options.overlays || []).filter((o) => o.band.times.length === band.times.length);
  overlays.forEach((o, k) => {
    chosen.forEach((r, i) => {
      const s = o.band.series[r];
      data.push(s ? s.mean : band.times.map(() => null));
      series.push({ label: `${network.reactants[r]} (${o.id})`, stroke: seriesColour(i), width: 2, dash: [8 - 2 * (k % 3), 4 + 2 * k] });
    });
  });
  const width = options.width || container.clientWidth || 600;
  const height = options.height || 260;
  const plot = new uPlot({
    width, height, series, bands,
    scales: { x: { time: false } },
    axes: [{ label: 'time' }, { label: 'level' }],
    legend: { show: false },
    hooks: options.hooks || {},
  }, data, container);
  // One entry per reactant; the band's edges need none.
  const legend = document.createElement('div');
  legend.className = 'legend';
  legend.style.cssText = 'display:flex;flex-wrap:wrap;gap:12px;font:12px sans-serif;padding-left:50px';
  chosen.forEach((r, i) => {
    const item = document.createElement('span');
    item.innerHTML = `<span style="display:inline-block;width:18px;height:3px;vertical-align:middle;margin-right:4px;background:${seriesColour(i)}"></span>`;
    item.append(network.reactants[r]);
    legend.appendChild(item);
  });
  overlays.forEach((o, k) => {
    const item = document.createElement('span');
    item.innerHTML = `<svg width="24" height="6" style="vertical-align:middle;margin-right:4px"><line x1="0" y1="3" x2="24" y2="3" stroke="#444" stroke-width="2" stroke-dasharray="${8 - 2 * (k % 3)} ${4 + 2 * k}"/></svg>`;
    item.append(o.id);
    legend.appendChild(item);
  });
  const note = document.createElement('span');
  note.style.color = '#666';
  note.textContent = 'line: mean; shade: 5–95% of the runs' + (overlays.length ? '; dashed: the conditions\' means' : '');
  legend.appendChild(note);
  container.appendChild(legend);
  return plot;
}

// The band as a table: one row per time, mean, 5% and 95% per reactant.
export function bandTsv(network, band) {
  const head = ['time'];
  for (const name of network.reactants) head.push(name + ' mean', name + ' 5%', name + ' 95%');
  const lines = [head.join('\t')];
  band.times.forEach((t, i) => {
    const row = [t];
    for (const s of band.series) row.push(s.mean[i], s.low[i], s.high[i]);
    lines.push(row.join('\t'));
  });
  return lines.join('\n') + '\n';
}

// The same plot as SVG, drawn from the numbers rather than the canvas.
export function bandSvg(network, band, chosen) {
  const W = 800, H = 400, L = 60, B = 40, T = 20, R = 20;
  const tmax = band.times[band.times.length - 1] || 1;
  let vmax = 1;
  for (const r of chosen) for (const v of band.series[r].high) vmax = Math.max(vmax, v);
  const x = (t) => (L + (t / tmax) * (W - L - R)).toFixed(2);
  const y = (v) => (H - B - (v / vmax) * (H - B - T)).toFixed(2);
  const esc = (s) => String(s).replace(/[&<>"]/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' })[c]);
  let out = `<svg xmlns="http://www.w3.org/2000/svg" width="${W}" height="${H}" viewBox="0 0 ${W} ${H}" font-family="sans-serif" font-size="12">`;
  out += `<rect width="${W}" height="${H}" fill="white"/>`;
  out += `<line x1="${L}" y1="${H - B}" x2="${W - R}" y2="${H - B}" stroke="black"/><line x1="${L}" y1="${T}" x2="${L}" y2="${H - B}" stroke="black"/>`;
  out += `<text x="${(W + L) / 2}" y="${H - 8}" text-anchor="middle">time (0 to ${esc(tmax)})</text>`;
  out += `<text x="14" y="${(H - B) / 2}" transform="rotate(-90 14 ${(H - B) / 2})" text-anchor="middle">level (0 to ${esc(vmax)})</text>`;
  chosen.forEach((r, i) => {
    const s = band.series[r];
    const c = seriesColour(i);
    const upper = band.times.map((t, k) => `${x(t)},${y(s.high[k])}`);
    const lower = band.times.map((t, k) => `${x(t)},${y(s.low[k])}`).reverse();
    out += `<polygon points="${upper.concat(lower).join(' ')}" fill="${c}" fill-opacity="0.15" stroke="none"/>`;
    out += `<polyline points="${band.times.map((t, k) => `${x(t)},${y(s.mean[k])}`).join(' ')}" fill="none" stroke="${c}" stroke-width="2"/>`;
    out += `<text x="${W - R - 4}" y="${T + 14 * (i + 1)}" text-anchor="end" fill="${c}">${esc(network.reactants[r])}</text>`;
  });
  return out + '</svg>\n';
}

// Measurements on the plot: a point per measurement of a reactant shown,
// with its error bar when it has a standard deviation.
export function measurementHooks(data, chosen, onDrawn = () => {}) {
  return {
    draw: [(u) => {
      if (!data) return;
      const ctx = u.ctx;
      let drawn = 0;
      ctx.save();
      for (const m of data.measurements) {
        const o = data.observables[m.observable];
        const at = chosen.indexOf(o.reactant);
        if (at < 0) continue;
        const x = u.valToPos(m.time, 'x', true);
        const y = u.valToPos(m.value, 'y', true);
        ctx.strokeStyle = ctx.fillStyle = seriesColour(at);
        ctx.lineWidth = 1.5 * devicePixelRatio;
        if (m.sd) {
          const y0 = u.valToPos(m.value - m.sd, 'y', true);
          const y1 = u.valToPos(m.value + m.sd, 'y', true);
          const w = 4 * devicePixelRatio;
          ctx.beginPath();
          ctx.moveTo(x, y0); ctx.lineTo(x, y1);
          ctx.moveTo(x - w, y0); ctx.lineTo(x + w, y0);
          ctx.moveTo(x - w, y1); ctx.lineTo(x + w, y1);
          ctx.stroke();
        }
        ctx.beginPath();
        ctx.arc(x, y, 4 * devicePixelRatio, 0, 2 * Math.PI);
        ctx.fill();
        drawn++;
      }
      ctx.restore();
      onDrawn(drawn);
    }],
  };
}
