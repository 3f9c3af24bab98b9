// Keeps pictures for the page, compressed as the image data of their PNG
// files, and gives them back as pixels for a canvas or as whole PNG files.
// The runs' worker spreads its pictures over a few of these workers, as
// rows to compress (or compressed already, when they fall behind), so that
// the compression keeps up with the decoding; the page hands them on in
// batches. Only the pictures in view are ever pixels again.
//
// A picture is kept as soon as it comes: its rows wait here for their turn
// to be compressed, and until then its pixels come from them as they are.
// The rows go through the browser's own deflate (CompressionStream, zlib at
// its default level, the level of reelview's files), a few times faster
// than deflate in JavaScript. One picture at a time, in the order they
// come: a picture the same as one before refers to what that one keeps.
// Once compressed, a picture's rows are let go of at once instead of
// whenever the collector comes by, since a long run sends far more of them
// than the worker keeps. What the compressions leave behind all the same
// goes with the worker: after a number of them the page has it hand what it
// keeps to a fresh one.
import { pngFile, unpackRows } from './png.js';
import { unzlibSync } from './fflate.js';

const pictures = new Map();

// The rows inflated and the pixels as palette indices, in buffers used for
// one picture after the other: a worker that gives the pixels of thousands
// of pictures makes no garbage of them but the RGBA it hands on.
let rowsBuffer = new Uint8Array(0);
let indexBuffer = new Uint8Array(0);

function reused(buffer, length) {
    return buffer.length >= length ? buffer : new Uint8Array(length);
}

// The pixels as RGBA, through a palette lookup, 4 bytes a pixel.
function rgba(picture) {
    const { width, height, palette } = picture;
    const colours = palette.length / 3;
    indexBuffer = reused(indexBuffer, width * height);
    let { rows } = picture;
    if (!rows) {
        rowsBuffer = reused(rowsBuffer, height * (1 + (colours <= 16 ? Math.ceil(width / 2) : width)));
        rows = unzlibSync(picture.compressed, { out: rowsBuffer });
    }
    const indices = indexBuffer.subarray(0, width * height);
    unpackRows(rows, width, height, colours, indices);
    const lookup = new Uint32Array(256);
    for (let i = 0; i < colours; i += 1) {
        lookup[i] = (0xff000000 | (palette[3 * i + 2] << 16) | (palette[3 * i + 1] << 8) |
                     palette[3 * i]) >>> 0;
    }
    const out = new Uint32Array(width * height);
    for (let i = 0; i < indices.length; i += 1) {
        out[i] = lookup[indices[i]];
    }
    return out.buffer;
}

// What waits for a picture that is on its way: the page may ask for one
// before this worker has kept it.
const waiting = new Map();

function whenKept(key, then) {
    if (pictures.has(key)) {
        then(pictures.get(key));
    } else {
        waiting.set(key, [...(waiting.get(key) || []), then]);
    }
}

async function deflate(rows) {
    const stream = new CompressionStream('deflate');
    const writer = stream.writable.getWriter();
    writer.write(rows);
    writer.close();
    return new Uint8Array(await new Response(stream.readable).arrayBuffer());
}

// The compression of the rows kept, batch after batch. Each batch's time to
// compress its rows goes back to the runs' worker through the page, so
// that it knows how far behind a store is.
let compressed = Promise.resolve();

async function compressAll(uncompressed) {
    const start = performance.now();
    let bytes = 0;
    for (const picture of uncompressed) {
        const { rows } = picture;
        bytes += rows.length;
        picture.compressed = await deflate(rows);
        picture.rows = null;
        rows.buffer.transfer(0);
    }
    postMessage({ msPerByte: (performance.now() - start) / bytes });
}

// One picture from the runs' worker: {key, width, height} and its rows,
// compressed or not, with its palette; or `same`, the key of the picture
// before, which it is the same as.
function pictureOf(data) {
    if (data.same) {
        return pictures.get(data.same);
    }
    const { width, height, palette } = data;
    return { width, height, palette, compressed: data.compressed || null,
             rows: data.compressed ? null : data.rows };
}

// A batch of pictures the page hands on: kept at once, their rows
// compressed in turn. What waits for them goes on once their compression
// is in line, so that what waits for that comes after it.
function keepAll(batch) {
    const uncompressed = [];
    for (const data of batch) {
        const picture = pictureOf(data);
        pictures.set(data.key, picture);
        if (!data.same && picture.rows) {
            uncompressed.push(picture);
        }
    }
    if (uncompressed.length > 0) {
        compressed = compressed.then(() => compressAll(uncompressed));
    }
    for (const { key } of batch) {
        for (const then of waiting.get(key) || []) {
            then(pictures.get(key));
        }
        waiting.delete(key);
    }
}

// Everything kept, for the worker that takes over from this one: each
// picture once, with the keys it is kept under.
function handOver(request) {
    const keys = new Map();
    for (const [key, picture] of pictures) {
        if (!keys.has(picture)) {
            keys.set(picture, []);
        }
        keys.get(picture).push(key);
    }
    const all = [...keys].map(([picture, pictureKeys]) => ({ keys: pictureKeys, ...picture }));
    postMessage({ request, handOver: all }, all.map((picture) => picture.compressed.buffer));
}

function adopt(kept) {
    for (const { keys, ...picture } of kept) {
        for (const key of keys) {
            pictures.set(key, picture);
        }
    }
}

onmessage = ({ data }) => {
    const { key, request } = data;
    if (data.keep) {
        keepAll(data.keep);
    } else if (data.pixels) {
        whenKept(key, (picture) => {
            const pixels = rgba(picture);
            postMessage({ request, pixels, width: picture.width, height: picture.height }, [pixels]);
        });
    } else if (data.png) {
        // Once every picture kept so far is compressed, this one too.
        whenKept(key, (picture) => compressed.then(() => {
            const png = pngFile({ ...picture, texts: data.png });
            postMessage({ request, png }, [png.buffer]);
        }));
    } else if (data.settle) {
        // Every picture up to this one is kept once it is.
        whenKept(key, () => postMessage({ request }));
    } else if (data.handOver) {
        compressed = compressed.then(() => handOver(request));
    } else if (data.adopt) {
        adopt(data.adopt);
    }
};
