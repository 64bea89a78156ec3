// Builds Tessany's icon libraries (*.ilb) and single icons (*.ico) from the Game-icons.net set.
// usage: node make-icons.mjs ICONS.txt NODE_MODULES OUT_DIR [--sheet SHEET.png]
// Each icon is the set's silhouette filled with its colour and drawn over a dark outline, so it
// reads on the light and on the dark backgrounds of a map. Every icon is a 32 x 32 PNG entry in
// the standard ICO layout; a library holds one icon per directory entry.
import fs from 'node:fs';
import path from 'node:path';

const [listFile, modules, outDir, ...rest] = process.argv.slice(2);
if (!listFile || !modules || !outDir) {
    console.error('usage: node make-icons.mjs ICONS.txt NODE_MODULES OUT_DIR [--sheet SHEET.png]');
    process.exit(2);
}
const sheetAt = rest.indexOf('--sheet');
const sheetFile = sheetAt >= 0 ? rest[sheetAt + 1] : null;

const { initWasm, Resvg } = await import(path.resolve(modules, '@resvg/resvg-wasm/index.mjs'));
await initWasm(fs.readFileSync(path.resolve(modules, '@resvg/resvg-wasm/index_bg.wasm')));
const set = JSON.parse(fs.readFileSync(path.resolve(modules, '@iconify-json/game-icons/icons.json'), 'utf8'));

const Size = 32;
const Outline = '#1a1a1a';
const Palette = {
    gold: '#ffd23c',
    red: '#ff5a46',
    green: '#62d24e',
    wood: '#e0a060',
    sand: '#ecd28c',
    stone: '#d2d2d2',
    bone: '#f4eedc',
    water: '#6fdcff',
    ice: '#c8f0ff',
    purple: '#d890ff',
    orange: '#ff9e3d',
};

// "[Library]" sections of "name colour [file]" lines, in order.
function readList(text) {
    const sections = [];
    for (const raw of text.split('\n')) {
        const line = raw.trim();
        if (!line || line.startsWith('#')) continue;
        const head = line.match(/^\[(.+)\]$/);
        if (head) {
            sections.push({ name: head[1], icons: [] });
            continue;
        }
        if (!sections.length) throw new Error(`icon before the first library: ${line}`);
        const [name, colour, file] = line.split(/\s+/);
        if (!set.icons[name]) throw new Error(`no icon "${name}" in the set`);
        if (!Palette[colour]) throw new Error(`no colour "${colour}" for ${name}`);
        sections.at(-1).icons.push({ name, colour: Palette[colour], file });
    }
    return sections;
}

function svgOf(icon, size) {
    const w = set.icons[icon.name].width ?? set.width ?? 512;
    const h = set.icons[icon.name].height ?? set.height ?? 512;
    const body = set.icons[icon.name].body;
    // The outline is the same shape stroked; the fill is drawn over its inner half.
    const stroke = (w / size) * 2.2;
    return `<svg xmlns="http://www.w3.org/2000/svg" width="${size}" height="${size}" viewBox="0 0 ${w} ${h}">` +
        `<g color="${Outline}" stroke="${Outline}" stroke-width="${stroke}" stroke-linejoin="round">${body}</g>` +
        `<g color="${icon.colour}">${body}</g></svg>`;
}

function renderPng(icon, size) {
    const image = new Resvg(svgOf(icon, size), { fitTo: { mode: 'width', value: size } }).render();
    return Buffer.from(image.asPng());
}

function ico(pngs) {
    const head = Buffer.alloc(6 + 16 * pngs.length);
    head.writeUInt16LE(0, 0);
    head.writeUInt16LE(1, 2);
    head.writeUInt16LE(pngs.length, 4);
    let offset = head.length;
    pngs.forEach(({ size, png }, i) => {
        const e = 6 + 16 * i;
        head.writeUInt8(size >= 256 ? 0 : size, e);
        head.writeUInt8(size >= 256 ? 0 : size, e + 1);
        head.writeUInt16LE(1, e + 4);
        head.writeUInt16LE(32, e + 6);
        head.writeUInt32LE(png.length, e + 8);
        head.writeUInt32LE(offset, e + 12);
        offset += png.length;
    });
    return Buffer.concat([head, ...pngs.map(p => p.png)]);
}

const sections = readList(fs.readFileSync(listFile, 'utf8'));
fs.mkdirSync(outDir, { recursive: true });
const sheetRows = [];
for (const section of sections) {
    if (section.name === 'Custom') {
        // A single icon file carries its icon at the usual three sizes.
        for (const icon of section.icons) {
            if (!icon.file) throw new Error(`custom icon ${icon.name} has no file name`);
            const pngs = [16, 32, 48].map(size => ({ size, png: renderPng(icon, size) }));
            fs.writeFileSync(path.join(outDir, icon.file), ico(pngs));
            console.log(`${icon.file}: ${icon.name}`);
        }
    } else {
        const pngs = section.icons.map(icon => ({ size: Size, png: renderPng(icon, Size) }));
        fs.writeFileSync(path.join(outDir, `${section.name}.ilb`), ico(pngs));
        console.log(`${section.name}.ilb: ${pngs.length} icons`);
    }
    sheetRows.push(section.icons.map(icon => renderPng(icon, Size)));
}

if (sheetFile) {
    // Every icon on the default map surface (blue) and on white, at twice its size.
    const cell = 40, perRow = 21, scale = 2;
    const blocks = [];
    let y = 0;
    for (const background of ['#0000ff', '#ffffff']) {
        for (const row of sheetRows) {
            const lines = Math.ceil(row.length / perRow);
            blocks.push(`<rect x="0" y="${y}" width="${perRow * cell}" height="${lines * cell}" fill="${background}"/>`);
            row.forEach((png, i) => {
                const x = (i % perRow) * cell + 4, yy = y + Math.floor(i / perRow) * cell + 4;
                blocks.push(`<image x="${x}" y="${yy}" width="32" height="32" href="data:image/png;base64,${png.toString('base64')}"/>`);
            });
            y += lines * cell + 8;
        }
    }
    const svg = `<svg xmlns="http://www.w3.org/2000/svg" width="${perRow * cell}" height="${y}">` +
        `<rect width="100%" height="100%" fill="#808080"/>${blocks.join('')}</svg>`;
    const image = new Resvg(svg, { fitTo: { mode: 'zoom', value: scale }, imageRendering: 1 }).render();
    fs.writeFileSync(sheetFile, image.asPng());
    console.log(`contact sheet: ${sheetFile}`);
}
