// PNG files as reelview --png writes them: palette colour type, 4 bits a
// pixel for up to 16 colours and 8 for more, unfiltered rows, the pixel
// aspect of a 4:3 screen and the text chunks that tell where the picture
// comes from. Only the compressed bytes may differ from reelview's.
import { zlibSync } from './fflate.js';

const CRC_TABLE = new Uint32Array(256).map((_, n) => {
    let c = n;
    for (let k = 0; k < 8; k += 1) {
        c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    }
    return c >>> 0;
});

function crc32(bytes) {
    let c = 0xffffffff;
    for (let i = 0; i < bytes.length; i += 1) {
        c = CRC_TABLE[(c ^ bytes[i]) & 0xff] ^ (c >>> 8);
    }
    return (c ^ 0xffffffff) >>> 0;
}

const encoder = new TextEncoder();

function latin1(text) {
    return Uint8Array.from(text, (c) => c.charCodeAt(0));
}

function chunk(type, data) {
    const bytes = new Uint8Array(12 + data.length);
    const view = new DataView(bytes.buffer);
    view.setUint32(0, data.length);
    bytes.set(latin1(type), 4);
    bytes.set(data, 8);
    view.setUint32(8 + data.length, crc32(bytes.subarray(4, 8 + data.length)));
    return bytes;
}

function joined(parts) {
    const whole = new Uint8Array(parts.reduce((sum, part) => sum + part.length, 0));
    let at = 0;
    for (const part of parts) {
        whole.set(part, at);
        at += part.length;
    }
    return whole;
}

function gcd(a, b) {
    return b === 0 ? a : gcd(b, a % b);
}

// Pixels per unit across and down that make the picture fill a 4:3 area.
function pixelAspect(width, height) {
    const divisor = gcd(3 * width, 4 * height);
    return [(3 * width) / divisor, (4 * height) / divisor];
}

// tEXt where the text is ASCII, iTXt (UTF-8, uncompressed, no language)
// otherwise.
function textChunk(keyword, text) {
    if (/^[\x00-\x7f]*$/.test(text)) {
        return chunk('tEXt', joined([latin1(keyword), new Uint8Array(1), latin1(text)]));
    }
    return chunk('iTXt', joined([latin1(keyword), new Uint8Array(5), encoder.encode(text)]));
}

// The image data before compression (each line a filter byte, none, and
// its pixels, two to a byte for up to 16 colours) as one colour index a
// pixel, into `pixels`.
export function unpackRows(rows, width, height, colours, pixels) {
    const packed = colours <= 16;
    const stride = packed ? Math.ceil(width / 2) : width;
    for (let y = 0, to = 0; y < height; y += 1) {
        const from = y * (stride + 1) + 1;
        if (packed) {
            for (let x = 0; x < width; x += 1) {
                const byte = rows[from + (x >> 1)];
                pixels[to++] = x & 1 ? byte & 15 : byte >> 4;
            }
        } else {
            pixels.set(rows.subarray(from, from + width), to);
            to += width;
        }
    }
}

export function compressRows(rows) {
    return zlibSync(rows, { level: 6 });
}

// The whole file. `picture` holds width, height, palette (3 bytes a
// colour), `compressed` (the rows through compressRows) and `texts`, the
// text chunks' keywords and texts in order.
export function pngFile(picture) {
    const { width, height, palette } = picture;
    const colours = palette.length / 3;
    const header = new Uint8Array(13);
    const view = new DataView(header.buffer);
    view.setUint32(0, width);
    view.setUint32(4, height);
    header.set([colours <= 16 ? 4 : 8, 3, 0, 0, 0], 8);
    const aspect = new Uint8Array(9);
    const [across, down] = pixelAspect(width, height);
    new DataView(aspect.buffer).setUint32(0, across);
    new DataView(aspect.buffer).setUint32(4, down);
    return joined([
        Uint8Array.of(0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a),
        chunk('IHDR', header),
        chunk('PLTE', palette),
        chunk('pHYs', aspect),
        ...picture.texts.map(([keyword, text]) => textChunk(keyword, text)),
        chunk('IDAT', picture.compressed),
        chunk('IEND', new Uint8Array(0)),
    ]);
}
