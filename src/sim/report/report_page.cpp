/*
 * Holds the fixed text of an HTML report on a simulation run: stylesheet, page body and script,
 * each returned as a string literal that lives as long as the program and must not be freed. The
 * body is an empty frame; in the browser the script reads the run's data from JSON elements, fills
 * the frame and builds the time line, frames and trace table. The stylesheet dresses the body and
 * also the elements the script creates. The three are tied together only by ids, class names and
 * the CSS variable --c, so a rename in one has to be made in the others.
 */
#include "sim/report/report_page.h"

namespace sim {

// The time line's labels and bands sit in two separate grid columns and line up only because their
// heights agree. Both use --band with a one-pixel top border, the axis row has no border on either
// side, and the frames row is 54px in both places; change such a height in both rules. Marks and
// bars are sized from the same variable: at 26px a mark is 17px high and a bar 13px. The script
// sets --c on each band, table row and filter swatch, and marks and bars fall back to grey without
// it.
const char* ReportCss() {
  // Some rules here carry behaviour. The script finds the mark under the pointer from the event's
  // target, so bar labels, the failure line, the cursor and the tooltip have pointer-events off;
  // otherwise they would cover the marks. #viewer needs its own [hidden] rule because its display:
  // flex would override the hidden attribute. The tooltip's pre-wrap turns the script's newlines
  // into line breaks. Axis labels are centred on their time by a transform, and classes l and r
  // replace it near the edges so the text is not cut off. The raw string ends at its first )CSS"
  // sequence, so the text must not contain one.
  return R"CSS(
:root { --bg: #f6f6f8; --card: #fff; --ink: #1d1f24; --muted: #6b7080; --line: #dcdde3; --fail: #d22f2f;
        --ok: #1f8a4c; --band: 26px; --label: 92px; }
* { box-sizing: border-box; }
body { margin: 0; font: 14px/1.4 system-ui, "Noto Sans", "Noto Sans CJK JP", sans-serif; color: var(--ink);
       background: var(--bg); }
header { display: flex; align-items: center; gap: 14px; padding: 14px 22px; background: #23252d; color: #fff; }
header h1 { font-size: 18px; margin: 0; font-weight: 600; }
header .sub { color: #b9bccb; font-size: 13px; }
.badge { padding: 2px 10px; border-radius: 10px; font-weight: 600; font-size: 13px; }
.badge.ok { background: var(--ok); }
.badge.fail { background: var(--fail); }
main { padding: 16px 22px 40px; display: flex; flex-direction: column; gap: 16px; }
section { background: var(--card); border: 1px solid var(--line); border-radius: 8px; padding: 12px 16px; }
section h2 { font-size: 15px; margin: 0 0 8px; }
#failure { border-color: var(--fail); background: #fff4f4; }
#failure h2 { color: var(--fail); }
#failure code { display: block; background: #fff; border: 1px solid #f0c8c8; padding: 6px 8px; margin: 6px 0;
                border-radius: 4px; white-space: pre-wrap; }
.cols { display: grid; grid-template-columns: 1fr 1fr; gap: 16px; background: none; border: 0; padding: 0; }
.cols > div { background: var(--card); border: 1px solid var(--line); border-radius: 8px; padding: 12px 16px; }
table.kv td { padding: 1px 12px 1px 0; vertical-align: top; }
table.kv td:first-child { color: var(--muted); white-space: nowrap; }
.tools { display: flex; gap: 8px; align-items: center; margin-bottom: 8px; color: var(--muted); font-size: 13px; }
button { font: inherit; font-size: 13px; padding: 2px 10px; border: 1px solid var(--line); border-radius: 4px;
         background: #fff; cursor: pointer; }
button:hover { background: #eef; }
#timeline { display: grid; grid-template-columns: var(--label) 1fr; user-select: none; }
#tl-labels div { height: var(--band); line-height: var(--band); color: var(--muted); font-size: 12px;
                 border-top: 1px solid var(--line); padding-right: 6px; text-align: right; }
#tl-labels .axis { border-top: 0; }
#tl-labels .frames { height: 54px; line-height: 54px; }
#tl-track { position: relative; overflow: hidden; cursor: grab; background: #fbfbfd; }
#tl-track.dragging { cursor: grabbing; }
#tl-axis { position: relative; height: var(--band); }
#tl-axis span { position: absolute; top: 4px; font-size: 11px; color: var(--muted); transform: translateX(-50%); }
#tl-axis span::after { content: ""; position: absolute; left: 50%; top: 16px; height: 6px; border-left: 1px solid #aaa; }
#tl-axis span.l { transform: none; }
#tl-axis span.l::after { left: 0; }
#tl-axis span.r { transform: translateX(-100%); }
#tl-axis span.r::after { left: 100%; }
.band { position: relative; height: var(--band); border-top: 1px solid var(--line); }
.band.frames { height: 54px; }
.ev { position: absolute; top: 4px; width: 3px; margin-left: -1px; height: calc(var(--band) - 9px);
      border-radius: 1px; background: var(--c, #888); }
.ev.dim, .seg.dim { opacity: 0.15; }
.ev.sel { outline: 2px solid #000; outline-offset: 1px; }
.seg { position: absolute; top: 6px; height: calc(var(--band) - 13px); background: var(--c, #888); opacity: 0.28;
       border-radius: 2px; }
.seg-label { position: absolute; top: 4px; font-size: 11px; line-height: calc(var(--band) - 9px); white-space: nowrap;
             overflow: hidden; text-overflow: ellipsis; pointer-events: none; padding-left: 4px; }
.thumb { position: absolute; top: 4px; height: 46px; border: 1px solid #999; border-radius: 2px; cursor: zoom-in;
         transform: translateX(-50%); background: #000; }
.thumb:hover { z-index: 5; border-color: #000; }
.fail-line { position: absolute; top: 0; bottom: 0; width: 0; border-left: 2px solid var(--fail); z-index: 4;
             pointer-events: none; }
.fail-line span { position: absolute; top: 2px; right: 4px; background: var(--fail); color: #fff; font-size: 11px;
                  padding: 0 5px; border-radius: 3px; white-space: nowrap; }
#tl-cursor { position: absolute; top: 0; bottom: 0; border-left: 1px dashed #666; pointer-events: none; display: none; }
#tip { position: fixed; z-index: 20; max-width: 420px; background: #23252d; color: #fff; padding: 6px 9px;
       border-radius: 5px; font-size: 12px; pointer-events: none; white-space: pre-wrap; }
#tip img { display: block; max-width: 240px; margin-top: 4px; }
#frames { display: flex; flex-wrap: wrap; gap: 8px; }
#frames figure { margin: 0; width: 120px; cursor: zoom-in; }
#frames img { width: 120px; border: 1px solid var(--line); border-radius: 3px; display: block; background: #000; }
#frames figcaption { font-size: 11px; color: var(--muted); overflow: hidden; text-overflow: ellipsis; white-space: nowrap; }
#filters { display: flex; flex-wrap: wrap; gap: 6px 10px; align-items: center; margin-bottom: 8px; }
#filters input[type=search] { font: inherit; padding: 3px 8px; width: 260px; border: 1px solid var(--line);
                              border-radius: 4px; }
#filters label { font-size: 12px; display: inline-flex; align-items: center; gap: 3px; }
#filters label i { display: inline-block; width: 10px; height: 10px; border-radius: 2px; background: var(--c); }
#shown { color: var(--muted); font-size: 12px; }
#trace-table { border-collapse: collapse; width: 100%; font-size: 12.5px; }
#trace-table th { text-align: left; color: var(--muted); font-weight: 500; border-bottom: 1px solid var(--line);
                  position: sticky; top: 0; background: var(--card); }
#trace-table td { padding: 2px 8px 2px 0; border-bottom: 1px solid #f0f0f3; vertical-align: top; }
#trace-table td.num { font-variant-numeric: tabular-nums; text-align: right; color: var(--muted); }
#trace-table td.kind span { border-left: 4px solid var(--c); padding-left: 5px; }
#trace-table td.fields { color: var(--muted); }
#trace-table tr.sel td { background: #fff7cc; }
#trace-table tr.fail td { background: #ffecec; }
#trace-table tbody tr { cursor: pointer; }
.scroll { max-height: 560px; overflow: auto; }
#viewer { position: fixed; inset: 0; background: rgba(10, 10, 14, 0.88); z-index: 30; display: flex;
          flex-direction: column; align-items: center; justify-content: center; cursor: zoom-out; }
#viewer[hidden] { display: none; }
#viewer img { max-width: 94vw; max-height: 86vh; box-shadow: 0 4px 30px #000; background: #000; }
#viewer .caption { color: #ddd; margin-top: 10px; font-size: 13px; }
#selftest { white-space: pre-wrap; }
)CSS";
}

// The markup has no run data in it; the script fills it by id. The failure section, self-check
// output, tooltip and viewer start hidden, and the script reveals them when needed, the failure
// section only when the run's ok is false. The viewer's image and caption have no ids: the script
// looks for the first img and the .caption inside #viewer. The table's five headings must keep the
// order of the cells the script adds to each row: time, frame, kind, text, details. Its tbody has
// to be there, empty, for the rows to go into.
const char* ReportBody() {
  // Inside the track, the axis, the bands and the cursor are separate boxes for a reason: the
  // script empties the axis on every zoom or pan and writes new labels, while bands are built once
  // and only moved. Marks placed in the axis box would vanish at the first redraw. The label
  // column is a sibling of the track, so it stays put while the track's content moves and is not
  // part of the area that takes wheel and drag. #kind-filters is an empty span that receives one
  // checkbox for each kind found in the trace.
  return R"HTML(<header><h1 id="title"></h1><span id="badge" class="badge"></span><span class="sub" id="subtitle"></span></header>
<main>
<section id="failure" hidden><h2>Failed</h2><div id="failure-where"></div><code id="failure-source"></code>
<div id="failure-text"></div><p><button id="failure-show">Show on the time line</button></p></section>
<section class="cols"><div><h2>Summary</h2><table class="kv" id="summary"></table></div>
<div><h2>Options</h2><table class="kv" id="options"></table></div></section>
<section><h2>Time line</h2>
<div class="tools"><button id="zoom-in" title="zoom in">+</button><button id="zoom-out" title="zoom out">&minus;</button>
<button id="zoom-all">whole run</button><span id="tl-range"></span><span>&middot; wheel zooms, drag pans, hover for details, click a mark for its row</span></div>
<div id="timeline"><div id="tl-labels"></div><div id="tl-track"><div id="tl-axis"></div><div id="tl-bands"></div><div id="tl-cursor"></div></div></div>
</section>
<section><h2 id="frames-title">Frames</h2><div id="frames"></div></section>
<section><h2>Trace</h2><div id="filters"><input type="search" id="filter-text" placeholder="filter by text">
<span id="kind-filters"></span><button id="kinds-all">all kinds</button><span id="shown"></span></div>
<div class="scroll"><table id="trace-table"><thead><tr><th>time</th><th>frame</th><th>kind</th><th>text</th><th>details</th></tr></thead>
<tbody></tbody></table></div></section>
<pre id="selftest" hidden></pre>
</main>
<div id="tip" hidden></div>
<div id="viewer" hidden><img alt=""><div class="caption"></div></div>
)HTML";
}

// The script runs at once and looks up elements as it goes, so the body and the JSON elements
// run-data, trace-data and frame-data must come before it in the page. The self-check also needs
// window.reportErrors to be an array by then. Events must be in time order: in a span band each
// event ends the bar before it. Scenes at 2 s and 5 s give bars from 2 to 5 and from 5 to the end;
// a hint with the text (hidden) ends a bar and starts none. The text has non-ASCII characters such
// as arrows, so the page must be read as UTF-8.
const char* ReportScript() {
  // Trace events, marks and table rows share one index, which selection and filters rely on;
  // filtering dims a mark but hides its row. Moves of the time line go through setView(), which
  // keeps the span between 0.1 s and the whole run, then layout() places everything. zoom() holds
  // the time under the pointer still: a view of 0 to 10 s halved at 4 s becomes 2 to 7 s, with 4 s
  // still at 40%. On mouseup the drag is cleared by a zero timeout, because the click event comes
  // afterwards and must still see that the mouse moved.
  return R"JS((function () {
'use strict';
const RUN = JSON.parse(document.getElementById('run-data').textContent);
const TRACE = JSON.parse(document.getElementById('trace-data').textContent);
const FRAMES = JSON.parse(document.getElementById('frame-data').textContent);
const $ = (id) => document.getElementById(id);
const el = (tag, cls, text) => { const e = document.createElement(tag); if (cls) e.className = cls;
  if (text !== undefined) e.textContent = text; return e; };

// One band per kind of event; kinds not named go to "other". Bands marked `span` draw each value
// as a bar up to the next event of the band.
const BANDS = [
  { id: 'scene', label: 'scene', kinds: ['scene'], color: '#5b6ee1', span: true },
  { id: 'state', label: 'state', kinds: ['state'], color: '#c75bd6', span: true },
  { id: 'hint', label: 'hint', kinds: ['hint'], color: '#e0a020', span: true },
  { id: 'popup', label: 'popup', kinds: ['popup-open', 'popup-close'], color: '#2aa3a3' },
  { id: 'timeline', label: 'timeline', kinds: ['timeline'], color: '#3c8fd8', span: true },
  { id: 'sound', label: 'sound', kinds: ['sound'], color: '#2f9e5a' },
  { id: 'store', label: 'store', kinds: ['store'], color: '#8c6d46' },
  { id: 'device', label: 'device call', kinds: ['device'], color: '#d9694a' },
  { id: 'photo', label: 'photo', kinds: ['photo'], color: '#e04f8e' },
  { id: 'error', label: 'error', kinds: ['error', 'fail'], color: '#d22f2f' },
  { id: 'log', label: 'log', kinds: ['log'], color: '#8a8f9c' },
  { id: 'other', label: 'other', kinds: [], color: '#555a66' },
];
const bandOf = {};
BANDS.forEach((b) => b.kinds.forEach((k) => { bandOf[k] = b; }));
const band = (kind) => bandOf[kind] || BANDS[BANDS.length - 1];
const hidden = (e) => e.kind === 'hint' && e.text === '(hidden)';

const fmtT = (t) => t.toFixed(3) + ' s';
const detail = (e) => Object.keys(e).filter((k) => !['t', 'frame', 'kind', 'text'].includes(k))
  .map((k) => k + '=' + e[k]).join('  ');
let end = 1;
for (const e of TRACE) end = Math.max(end, e.t);
for (const f of FRAMES) end = Math.max(end, f.t);
end *= 1.02;  // the last event clear of the edge
const failEvent = TRACE.findIndex((e) => e.kind === 'fail');

// --- header, failure, summary, options
document.title = 'velkin-sim: ' + RUN.title;
$('title').textContent = RUN.title;
$('badge').textContent = RUN.ok ? 'passed' : 'FAILED';
$('badge').classList.add(RUN.ok ? 'ok' : 'fail');
$('subtitle').textContent = TRACE.length + ' events, ' + FRAMES.length + ' frames, ' + end.toFixed(2) + ' s simulated';
const kv = (table, pairs) => pairs.forEach(([k, v]) => {
  const tr = el('tr'); tr.append(el('td', '', k), el('td', '', v)); table.append(tr); });
kv($('summary'), RUN.summary);
kv($('options'), RUN.options.length ? RUN.options : [['(none)', '']]);
if (!RUN.ok) {
  $('failure').hidden = false;
  $('failure-where').textContent = RUN.failedLine ? 'at script line ' + RUN.failedLine +
    (failEvent >= 0 ? ', ' + fmtT(TRACE[failEvent].t) + ' (frame ' + TRACE[failEvent].frame + ')' : '') : '';
  $('failure-source').textContent = RUN.failedSource || '';
  $('failure-source').hidden = !RUN.failedSource;
  $('failure-text').textContent = RUN.failure;
}

// --- the time line
const track = $('tl-track'), bandsBox = $('tl-bands'), labels = $('tl-labels');
labels.append(el('div', 'axis', 'time'));
const bandBox = {};
const items = [];  // {node, t0, t1 (segments), kind: 'ev'|'seg'|'thumb'|'line'}
BANDS.forEach((b) => {
  labels.append(el('div', '', b.label));
  const box = el('div', 'band'); box.style.setProperty('--c', b.color); box.dataset.band = b.id;
  bandsBox.append(box); bandBox[b.id] = box;
});
labels.append(el('div', 'frames', 'frames'));
const framesBand = el('div', 'band frames'); bandsBox.append(framesBand);

const marks = new Array(TRACE.length);
const lastOfBand = {};
TRACE.forEach((e, i) => {
  const b = band(e.kind);
  if (b.span) {
    const prev = lastOfBand[b.id];
    if (prev) prev.t1 = e.t;
    if (!hidden(e)) {
      const seg = el('div', 'seg'); const lab = el('div', 'seg-label', e.text);
      seg.dataset.i = i;
      const item = { node: seg, label: lab, t0: e.t, t1: end, type: 'seg', i };
      bandBox[b.id].append(seg, lab); items.push(item); lastOfBand[b.id] = item;
    } else {
      lastOfBand[b.id] = null;
    }
  }
  const m = el('div', 'ev'); m.dataset.i = i;
  bandBox[b.id].append(m); items.push({ node: m, t0: e.t, type: 'ev', i }); marks[i] = m;
});
FRAMES.forEach((f, i) => {
  const img = el('img', 'thumb'); img.src = f.thumb; img.alt = 'frame ' + f.frame; img.dataset.f = i;
  img.loading = 'lazy';
  framesBand.append(img); items.push({ node: img, t0: f.t, type: 'thumb', f: i });
});
if (failEvent >= 0) {
  const line = el('div', 'fail-line'); line.append(el('span', '', 'failed: line ' + (RUN.failedLine || '?')));
  bandsBox.append(line); items.push({ node: line, t0: TRACE[failEvent].t, type: 'line' });
}

const view = { t0: 0, t1: end };
function width() { return track.clientWidth || 1000; }
function x(t) { return (t - view.t0) / (view.t1 - view.t0) * width(); }
function niceStep(span, px) {
  const raw = span / Math.max(1, px / 90), p = Math.pow(10, Math.floor(Math.log10(raw)));
  return [1, 2, 5, 10].map((m) => m * p).find((s) => s >= raw);
}
function layout() {
  const w = width();
  for (const it of items) {
    const a = x(it.t0);
    if (it.type === 'seg') {
      const b = x(it.t1), l = Math.max(a, -2), r = Math.min(b, w + 2), show = r > l;
      it.node.style.display = it.label.style.display = show ? '' : 'none';
      if (!show) continue;
      it.node.style.left = l + 'px'; it.node.style.width = Math.max(1, r - l) + 'px';
      it.label.style.left = l + 'px'; it.label.style.width = Math.max(0, r - l) + 'px';
    } else {
      const show = a >= -60 && a <= w + 60;
      it.node.style.display = show ? '' : 'none';
      if (show) it.node.style.left = a + 'px';
    }
  }
  const axis = $('tl-axis'); axis.textContent = '';
  const step = niceStep(view.t1 - view.t0, w);
  for (let t = Math.ceil(view.t0 / step) * step; t <= view.t1; t += step) {
    const s = el('span', '', (step < 1 ? t.toFixed(step < 0.1 ? 2 : 1) : Math.round(t)) + ' s');
    const px = x(t); s.style.left = px + 'px';
    if (px < 24) s.className = 'l'; else if (px > w - 24) s.className = 'r';
    axis.append(s);
  }
  $('tl-range').textContent = fmtT(view.t0) + ' – ' + fmtT(view.t1);
}
function setView(t0, t1) {
  const span = Math.min(end, Math.max(0.1, t1 - t0));
  t0 = Math.max(0, Math.min(t0, end - span));
  view.t0 = t0; view.t1 = t0 + span; layout();
}
function zoom(factor, at) {
  if (at === undefined) at = (view.t0 + view.t1) / 2;
  const span = (view.t1 - view.t0) * factor;
  setView(at - (at - view.t0) * factor, at - (at - view.t0) * factor + span);
}
function timeAt(clientX) { const r = track.getBoundingClientRect(); return view.t0 + (clientX - r.left) / width() * (view.t1 - view.t0); }
track.addEventListener('wheel', (ev) => { ev.preventDefault(); zoom(ev.deltaY < 0 ? 0.8 : 1.25, timeAt(ev.clientX)); },
  { passive: false });
let drag = null;
track.addEventListener('mousedown', (ev) => { drag = { x: ev.clientX, t0: view.t0, t1: view.t1, moved: false };
  track.classList.add('dragging'); });
window.addEventListener('mouseup', () => { track.classList.remove('dragging'); setTimeout(() => { drag = null; }, 0); });
window.addEventListener('mousemove', (ev) => {
  if (!drag || !(ev.buttons & 1)) return;
  const dt = (ev.clientX - drag.x) / width() * (drag.t1 - drag.t0);
  if (Math.abs(ev.clientX - drag.x) > 3) drag.moved = true;
  setView(drag.t0 - dt, drag.t1 - dt);
});
$('zoom-in').onclick = () => zoom(0.5);
$('zoom-out').onclick = () => zoom(2);
$('zoom-all').onclick = () => setView(0, end);
window.addEventListener('resize', layout);

// --- hover
const tip = $('tip'), cursor = $('tl-cursor');
function showTip(ev, html) { tip.innerHTML = html; tip.hidden = false; moveTip(ev); }
function moveTip(ev) {
  const w = tip.offsetWidth, h = tip.offsetHeight;
  tip.style.left = Math.min(ev.clientX + 14, window.innerWidth - w - 6) + 'px';
  tip.style.top = Math.min(ev.clientY + 14, window.innerHeight - h - 6) + 'px';
}
const esc = (s) => String(s).replace(/[&<>"]/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' }[c]));
function eventHtml(e) {
  return '<b>' + esc(e.kind) + '</b> ' + esc(e.text) + '\n' + fmtT(e.t) + ' · frame ' + e.frame +
    (detail(e) ? '\n' + esc(detail(e)) : '');
}
track.addEventListener('mousemove', (ev) => {
  const r = track.getBoundingClientRect();
  cursor.style.display = 'block'; cursor.style.left = (ev.clientX - r.left) + 'px';
  const n = ev.target;
  if (n.dataset.i !== undefined) showTip(ev, eventHtml(TRACE[+n.dataset.i]));
  else if (n.dataset.f !== undefined) {
    const f = FRAMES[+n.dataset.f];
    showTip(ev, '<b>frame ' + f.frame + '</b> ' + esc(f.label) + '\n' + fmtT(f.t) + '<img src="' + esc(f.thumb) + '">');
  } else showTip(ev, fmtT(timeAt(ev.clientX)));
});
track.addEventListener('mouseleave', () => { tip.hidden = true; cursor.style.display = 'none'; });
track.addEventListener('click', (ev) => {
  if (drag && drag.moved) return;
  const n = ev.target;
  if (n.dataset.i !== undefined) selectEvent(+n.dataset.i, true);
  else if (n.dataset.f !== undefined) openFrame(+n.dataset.f);
});

// --- frames
const viewer = $('viewer');
let current = -1;
function openFrame(i) {
  if (i < 0 || i >= FRAMES.length) return;
  current = i; const f = FRAMES[i];
  viewer.querySelector('img').src = f.large || f.thumb;
  viewer.querySelector('.caption').textContent = 'frame ' + f.frame + ' · ' + fmtT(f.t) + (f.label ? ' · ' + f.label : '') +
    '   (' + (i + 1) + ' of ' + FRAMES.length + '; ← → for the others, Esc to close)';
  viewer.hidden = false;
}
viewer.onclick = () => { viewer.hidden = true; };
window.addEventListener('keydown', (ev) => {
  if (viewer.hidden) return;
  if (ev.key === 'Escape') viewer.hidden = true;
  if (ev.key === 'ArrowRight') openFrame(current + 1);
  if (ev.key === 'ArrowLeft') openFrame(current - 1);
});
$('frames-title').textContent = 'Frames (' + FRAMES.length + ')';
if (!FRAMES.length) $('frames').append(el('p', '', 'No frames were rendered in this run (--frames DIR renders them).'));
FRAMES.forEach((f, i) => {
  const fig = el('figure'); const img = el('img'); img.src = f.thumb; img.loading = 'lazy'; img.alt = 'frame ' + f.frame;
  fig.append(img, el('figcaption', '', fmtT(f.t) + (f.label ? ' ' + f.label : '')));
  fig.title = 'frame ' + f.frame + ' at ' + fmtT(f.t) + (f.label ? ': ' + f.label : '');
  fig.onclick = () => openFrame(i); $('frames').append(fig);
});

// --- the trace table and its filters
const tbody = document.querySelector('#trace-table tbody');
const rows = new Array(TRACE.length);
const frag = document.createDocumentFragment();
TRACE.forEach((e, i) => {
  const tr = el('tr'); tr.dataset.i = i; tr.dataset.kind = e.kind;
  tr.style.setProperty('--c', band(e.kind).color);
  const k = el('td', 'kind'); k.append(el('span', '', e.kind));
  tr.append(el('td', 'num', e.t.toFixed(3)), el('td', 'num', e.frame), k, el('td', '', e.text), el('td', 'fields', detail(e)));
  if (e.kind === 'fail') tr.classList.add('fail');
  tr.onclick = () => selectEvent(i, false);
  rows[i] = tr; frag.append(tr);
});
tbody.append(frag);
const haystack = TRACE.map((e) => (e.kind + ' ' + e.text + ' ' + detail(e)).toLowerCase());
const kinds = [...new Set(TRACE.map((e) => e.kind))].sort((a, b) =>
  BANDS.indexOf(band(a)) - BANDS.indexOf(band(b)) || a.localeCompare(b));
const kindBoxes = {};
kinds.forEach((k) => {
  const label = el('label'); const box = el('input'); box.type = 'checkbox'; box.checked = true; box.value = k;
  const swatch = el('i'); swatch.style.setProperty('--c', band(k).color);
  label.append(box, swatch, document.createTextNode(k)); $('kind-filters').append(label); kindBoxes[k] = box;
  box.addEventListener('change', applyFilter);
});
$('filter-text').addEventListener('input', applyFilter);
$('kinds-all').onclick = () => { kinds.forEach((k) => { kindBoxes[k].checked = true; }); applyFilter(); };
function applyFilter() {
  const text = $('filter-text').value.trim().toLowerCase();
  let shown = 0;
  TRACE.forEach((e, i) => {
    const ok = kindBoxes[e.kind].checked && (!text || haystack[i].includes(text));
    rows[i].hidden = !ok; marks[i].classList.toggle('dim', !ok); if (ok) ++shown;
  });
  $('shown').textContent = shown + ' of ' + TRACE.length + ' events';
  return shown;
}
let selected = -1;
function selectEvent(i, scrollRow) {
  if (selected >= 0) { rows[selected].classList.remove('sel'); marks[selected].classList.remove('sel'); }
  selected = i; rows[i].classList.add('sel'); marks[i].classList.add('sel');
  if (scrollRow) { rows[i].hidden = false; rows[i].scrollIntoView({ block: 'center' }); }
  else { const t = TRACE[i].t, span = view.t1 - view.t0; if (t < view.t0 || t > view.t1) setView(t - span / 2, t + span / 2); }
}
$('failure-show').onclick = () => {
  if (failEvent < 0) return;
  const t = TRACE[failEvent].t; setView(t - 5, t + 2); selectEvent(failEvent, false);
  $('timeline').scrollIntoView({ block: 'center' });
};

layout();
applyFilter();

// --- self-check, with "#selftest": every event on the time line, the filters, zoom, and no errors.
function selfTest() {
  const r = { errors: window.reportErrors.slice(), events: TRACE.length, marks: 0, missing: 0, frames: FRAMES.length,
              thumbs: 0, filters: [], zoom: null, failureMarked: null };
  const all = bandsBox.querySelectorAll('.ev'); r.marks = all.length;
  const seen = new Set(); all.forEach((m) => seen.add(+m.dataset.i));
  for (let i = 0; i < TRACE.length; ++i) if (!seen.has(i)) ++r.missing;
  r.thumbs = framesBand.querySelectorAll('.thumb').length;
  const visible = () => rows.filter((tr) => !tr.hidden).length;
  const input = $('filter-text');
  for (const k of kinds) {
    kinds.forEach((o) => { kindBoxes[o].checked = o === k; });
    kindBoxes[k].dispatchEvent(new Event('change'));
    const want = TRACE.filter((e) => e.kind === k).length;
    r.filters.push({ kind: k, want, shown: visible() });
  }
  $('kinds-all').click();
  const word = TRACE.length ? (TRACE[TRACE.length - 1].text.split(/\s+/)[0] || '').toLowerCase() : '';
  if (word) {
    input.value = word.toUpperCase(); input.dispatchEvent(new Event('input'));
    r.filters.push({ text: word, want: haystack.filter((h) => h.includes(word)).length, shown: visible() });
    input.value = ''; input.dispatchEvent(new Event('input'));
  }
  r.filters.push({ reset: true, want: TRACE.length, shown: visible() });
  if (TRACE.length) {
    setView(0, end / 10);
    const last = marks[marks.length - 1];
    r.zoom = { lastHidden: TRACE[TRACE.length - 1].t > end / 10 + 1e-3 ? last.style.display === 'none' : true };
    setView(0, end);
    r.zoom.lastShown = last.style.display !== 'none';
  }
  if (!RUN.ok) r.failureMarked = !$('failure').hidden && !!bandsBox.querySelector('.fail-line');
  r.ok = r.errors.length === 0 && r.missing === 0 && r.marks === r.events && r.thumbs === r.frames &&
    r.filters.every((f) => f.want === f.shown) && (!r.zoom || (r.zoom.lastHidden && r.zoom.lastShown)) &&
    (RUN.ok || r.failureMarked === true);
  const out = $('selftest'); out.textContent = JSON.stringify(r); out.hidden = false; out.dataset.ok = r.ok;
}
if (location.hash === '#selftest') {
  try { selfTest(); } catch (err) {
    window.reportErrors.push(String(err)); const out = $('selftest');
    out.textContent = JSON.stringify({ ok: false, errors: window.reportErrors }); out.hidden = false;
  }
}
})();
)JS";
}

}  // namespace sim
