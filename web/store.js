// Keeps pictures for the page, compressed as the image data of their PNG
// files, and gives them back as pixels for a canvas or as whole PNG files.
// The runs' worker spreads its pictures over a few of these workers, as
// rows to compress (or compressed already, when they fall behind), so that
// the compression keeps up with the decoding; only the pictures in view are
// ever pixels again.
import { compressRows, pngFile, unpackRows } from './png.js';
import { unzlibSync } from './fflate.js';

const pictures = new Map();

// The pixels as RGBA, through a palette lookup, 4 bytes a pixel.
function rgba(picture, rows) {
    const { width, height, palette } = picture;
    const colours = new Uint32Array(256);
    for (let i = 0; i < palette.length / 3; i += 1) {
        colours[i] = (0xff000000 | (palette[3 * i + 2] << 16) | (palette[3 * i + 1] << 8) |
                      palette[3 * i]) >>> 0;
    }
    const indices = new Uint8Array(width * height);
    unpackRows(rows, width, height, palette.length / 3, indices);
    const out = new Uint32Array(width * height);
    for (let i = 0; i < indices.length; i += 1) {
        out[i] = colours[indices[i]];
    }
    return out.buffer;
}

// What waits for a picture that is on its way: the page may ask for one
// before the runs' worker's message with it has come in on its channel.
const waiting = new Map();

function whenKept(key, then) {
    if (pictures.has(key)) {
        then(pictures.get(key));
    } else {
        waiting.set(key, [...(waiting.get(key) || []), then]);
    }
}

// The pictures from the runs' worker, on the channel the page gave.
function keep({ data }) {
    const compressed = data.same ? pictures.get(data.same).compressed
        : data.compressed || compressRows(data.rows);
    const picture = { ...data.keep, compressed };
    pictures.set(data.key, picture);
    for (const then of waiting.get(data.key) || []) {
        then(picture);
    }
    waiting.delete(data.key);
}

onmessage = ({ data }) => {
    const { key, request } = data;
    if (data.decoder) {
        data.decoder.onmessage = keep;
    } else if (data.pixels) {
        whenKept(key, (picture) => {
            const pixels = rgba(picture, unzlibSync(picture.compressed));
            postMessage({ request, pixels, width: picture.width, height: picture.height }, [pixels]);
        });
    } else if (data.png) {
        whenKept(key, (picture) => {
            const png = pngFile({ ...picture, texts: data.png });
            postMessage({ request, png }, [png.buffer]);
        });
    } else if (data.settle) {
        // Every picture up to this one is kept once it is.
        whenKept(key, () => postMessage({ request }));
    }
};
