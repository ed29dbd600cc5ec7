// The offline report's viewer: the drawing, the time slider and the
// plots, from the data the studio wrote into the same file.
import './report.css';
import { drawNetwork, makeColourer, plotBand, measurementHooks } from './view.js';

const data = window.QUORVEL_REPORT;
const root = document.getElementById('report');
root.innerHTML = `<h1></h1><p class="about"></p><div id="graph"></div>
<div id="timebar"><button id="play">Play</button><input type="range" id="slider" min="0"><span id="time-label"></span></div>
<div id="plot"></div>`;
root.querySelector('h1').textContent = data.network.name;
root.querySelector('.about').textContent =
  `${data.runs} runs, seed ${data.seed}; nodes coloured by the mean level at the slider's time; made by quorvel-studio ${data.made}`;
const cy = drawNetwork(document.getElementById('graph'), data.network, { userZoomingEnabled: true });
const colour = makeColourer(cy, data.network, data.band);
const slider = document.getElementById('slider');
slider.max = data.band.times.length - 1;
slider.value = slider.max;
const chosen = data.chosen.length ? data.chosen : data.network.reactants.map((_, i) => i);
const plot = plotBand(document.getElementById('plot'), data.network, data.band, chosen,
  { width: 900, height: 320, overlays: data.conditions || [], hooks: measurementHooks(data.measured, chosen) });
function setTime(at) {
  colour(at);
  document.getElementById('time-label').textContent = `time ${data.band.times[at].toFixed(2)}`;
  plot.setCursor({ left: plot.valToPos(data.band.times[at], 'x'), top: 10 });
}
slider.oninput = () => setTime(Number(slider.value));
let playing = false;
document.getElementById('play').onclick = (e) => {
  playing = !playing;
  e.target.textContent = playing ? 'Pause' : 'Play';
  if (playing && Number(slider.value) >= Number(slider.max)) slider.value = 0;
  const step = () => {
    if (!playing) return;
    if (Number(slider.value) >= Number(slider.max)) { playing = false; e.target.textContent = 'Play'; return; }
    slider.value = Number(slider.value) + 1;
    setTime(Number(slider.value));
    requestAnimationFrame(step);
  };
  if (playing) requestAnimationFrame(step);
};
setTime(Number(slider.value));
window.report = { cy, slider, setTime };
document.body.dataset.ready = '1';
