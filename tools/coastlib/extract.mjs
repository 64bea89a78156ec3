// Extracts coastlines from the Natural Earth land outlines of the world-atlas package and
// prints them as text for coastlib: "name", then the point count, then one "x y" per line in
// world units (equirectangular, x east, y south, one degree = WorldMax / 360 units).
// usage: node extract.mjs PATH/TO/land-50m.json [COUNT] [MIN_POINTS] [MAX_POINTS]
import { readFileSync } from 'node:fs';

const [file, countArg, minArg, maxArg] = process.argv.slice(2);
const count = Number(countArg ?? 8);
const minPoints = Number(minArg ?? 400);
const maxPoints = Number(maxArg ?? 3000);
const WorldMax = 250000000;

const topo = JSON.parse(readFileSync(file, 'utf8'));
const { scale, translate } = topo.transform;

// Quantized, delta-encoded arcs to longitude/latitude.
const arcs = topo.arcs.map((arc) => {
  let x = 0, y = 0;
  return arc.map(([dx, dy]) => {
    x += dx; y += dy;
    return [x * scale[0] + translate[0], y * scale[1] + translate[1]];
  });
});

const toWorld = ([lon, lat]) => [
  Math.round((lon + 180) * WorldMax / 360),
  Math.round((90 - lat) * WorldMax / 360),
];

// The longest arcs within the size range, spread over the globe: at most one per 30-degree cell.
const candidates = arcs
  .map((a, i) => ({ i, a }))
  .filter(({ a }) => a.length >= minPoints && a.length <= maxPoints)
  // Outlines cut at the date line or closed off at the pole have long straight edges.
  .filter(({ a }) => a.every(([lon, lat]) => Math.abs(lon) < 179.5 && lat > -85))
  .sort((p, q) => q.a.length - p.a.length);
const cells = new Set();
const chosen = [];
for (const c of candidates) {
  const [lon, lat] = c.a[0];
  const cell = `${Math.floor(lon / 30)},${Math.floor(lat / 30)}`;
  if (cells.has(cell)) continue;
  cells.add(cell);
  chosen.push(c);
  if (chosen.length === count) break;
}
if (chosen.length < count) {
  console.error(`only ${chosen.length} coastlines of ${minPoints}..${maxPoints} points`);
  process.exit(1);
}

const out = [];
for (const { a } of chosen) {
  const pts = [];
  for (const p of a) {
    const w = toWorld(p);
    const last = pts[pts.length - 1];
    if (!last || last[0] !== w[0] || last[1] !== w[1]) pts.push(w);
  }
  const [lon, lat] = a[0];
  const ns = lat >= 0 ? 'N' : 'S', ew = lon >= 0 ? 'E' : 'W';
  out.push(`Coast ${Math.abs(lat).toFixed(1)}${ns} ${Math.abs(lon).toFixed(1)}${ew}`);
  out.push(String(pts.length));
  for (const [x, y] of pts) out.push(`${x} ${y}`);
}
process.stdout.write(out.join('\n') + '\n');
