// Keeps pictures for the page, compressed as the image data of their PNG
// files, and gives them back as pixels for a canvas or as whole PNG files.
// The page spreads its pictures over a few of these workers, so that the
// compression keeps up with the decoding; only the pictures in view are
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

onmessage = ({ data }) => {
    const { key } = data;
    if (data.keep) {
        pictures.set(key, { ...data.keep, compressed: compressRows(data.rows) });
    } else if (data.pixels) {
        const picture = pictures.get(key);
        if (!picture) {
            postMessage({ request: data.request });
            return;
        }
        const pixels = rgba(picture, unzlibSync(picture.compressed));
        postMessage({ request: data.request, pixels, width: picture.width, height: picture.height },
            [pixels]);
    } else if (data.png) {
        const picture = pictures.get(key);
        const png = picture ? pngFile({ ...picture, texts: data.png }) : null;
        postMessage({ request: data.request, png }, png ? [png.buffer] : []);
    } else if (data.forget) {
        for (const known of [...pictures.keys()]) {
            if (known.startsWith(data.forget)) {
                pictures.delete(known);
            }
        }
    }
};
