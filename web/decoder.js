// The page's runs of the utilities, off the page's own thread: the module
// (reel.js) loaded once, the opened files kept here by their number, and
// each request answered by messages tagged with its number. A picture goes
// to the page as the rows of its PNG file, read straight from the module's
// memory while the run waits at the key, for one of the page's picture
// stores (store.js); a picture the same as the one before, to the same
// store as a reference to it. They go in batches, their rows transferred,
// not copied: the page hands each store its part of a batch in one message.
// (A MessageChannel straight to the stores would copy every picture's rows
// through shared memory, which costs more time and memory than the rest of
// the run.)
//
// The run cannot wait for the stores, nor hear from them while it goes on,
// so it keeps count of the rows each store has still to compress, at the
// slowest pace a store is known to take: a store that would hold more than
// a few megabytes of them gets the next picture compressed already, here,
// and the time that takes tells the pace for the pictures of this run.
// However many pictures a run shows, and however hard they are to
// compress, only that many rows are ever on their way.
import loadReel from './reel.js';
import { compressRows } from './png.js';

let reel = loadReel();
const files = new Map();

// The module once it has run the site's warm-up capture (a plain picture of
// each kind) through the report and the display path on `hardware`: the
// browser compiles the module's functions as they are first called and
// optimizes those that run often, so that a first run takes about twice
// as long as the ones after it. This way the user's first file does not.
// Without the capture, the module as it is; after a run that failed, a
// fresh one.
async function warmedUp(module, hardware) {
    let bytes;
    try {
        const response = await fetch('warm-up.cap');
        if (!response.ok) {
            return module;
        }
        bytes = new Uint8Array(await response.arrayBuffer());
    } catch (error) {
        return module;
    }
    try {
        module.report(bytes);
        module.show(bytes, hardware, () => {}, () => {});
        return module;
    } catch (error) {
        return loadReel();
    }
}
// How many picture stores the page has.
let stores = 0;

// How many bytes of rows a store may have still to compress before the run
// compresses pictures itself: enough for a couple of hundred pictures of
// the usual kinds to go to the stores as they are.
const BEHIND = 12e6;

// A store's time to compress a byte of rows, before a run knows better: at
// least what the browser's deflate takes on pictures that compress poorly
// (noise-like ones take it several times as long as plain ones), more if
// the stores tell they are slower than that.
const SLOWEST_KNOWN = 50e-6;
let msPerByte = SLOWEST_KNOWN;

// What the module threw when it could not go on: in practice memory the
// browser would not give (a C++ exception, or a memory that cannot grow).
function failure(error) {
    const memory = error instanceof RangeError ||
        (typeof WebAssembly.Exception === 'function' && error instanceof WebAssembly.Exception);
    return memory ? 'memory' : String(error && error.message ? error.message : error);
}

function run(module, request) {
    const { id } = request;
    const bytes = files.get(request.file);
    switch (request.run) {
    case 'report':
        postMessage({ id, done: module.report(bytes) });
        break;
    case 'software':
        postMessage({ id, done: module.software() });
        break;
    case 'show': {
        let shown = 0;
        let before = null;
        // The rows each store has still to compress, as counted at `countedAt`.
        const behind = new Array(stores).fill(0);
        let countedAt = performance.now();
        // Their pace in this run: once the run has compressed pictures
        // itself, the least time a byte took in the last few of them (the
        // browser's deflate in a store takes no longer for the same rows, and
        // often less; a single time may be long when the collector came by).
        let pace = msPerByte;
        const paces = [];
        // What the page gets of the pictures goes in batches, in order with
        // the text: at least every 50 ms, so the gallery fills in as it goes.
        let told = [];
        let transfer = [];
        let toldAt = performance.now();
        const tell = () => {
            if (told.length > 0) {
                postMessage({ id, pictures: told }, transfer);
                told = [];
                transfer = [];
            }
            toldAt = performance.now();
        };
        const ok = module.show(bytes, request.hardware,
            (text) => {
                tell();
                postMessage({ id, text });
            },
            (screen) => {
                shown += 1;
                const key = `${request.file}:${shown}`;
                // What the store keeps: the rows, compressed or not, or the
                // picture it is the same as.
                const keep = { key, width: screen.width, height: screen.height };
                let store;
                if (before && screen.sameAsBefore) {
                    store = before.store;
                    keep.same = before.key;
                } else {
                    const now = performance.now();
                    const done = (now - countedAt) / pace;
                    countedAt = now;
                    for (let i = 0; i < stores; i += 1) {
                        behind[i] = Math.max(0, behind[i] - done);
                    }
                    store = behind.indexOf(Math.min(...behind));
                    before = { key, store };
                    keep.palette = screen.palette.slice();
                    if (behind[store] + screen.rows.length <= BEHIND) {
                        behind[store] += screen.rows.length;
                        keep.rows = screen.rows.slice();
                    } else {
                        keep.compressed = compressRows(screen.rows);
                        paces.push((performance.now() - now) / screen.rows.length);
                        if (paces.length > 4) {
                            paces.shift();
                        }
                        pace = Math.min(...paces);
                    }
                    transfer.push((keep.rows || keep.compressed).buffer);
                }
                told.push({ width: screen.width, height: screen.height,
                            colours: screen.palette.length / 3, recordStart: screen.recordStart,
                            number: screen.number, count: screen.count, store, keep });
                if (told.length === 64 || performance.now() - toldAt > 50) {
                    tell();
                }
            });
        tell();
        postMessage({ id, done: ok });
        break;
    }
    case 'split': {
        const result = module.split(bytes, request.stem, request.answers);
        const transfer = result.files.map((file) => file.bytes.buffer);
        postMessage({ id, done: result }, transfer);
        break;
    }
    default:
        throw new Error(`no run ${request.run}`);
    }
}

onmessage = async ({ data }) => {
    if (data.stores) {
        stores = data.stores;
        reel = reel.then((module) => warmedUp(module, data.hardware));
        return;
    }
    if (data.msPerByte) {
        msPerByte = Math.max(SLOWEST_KNOWN, 0.8 * msPerByte + 0.2 * data.msPerByte);
        return;
    }
    if (data.open !== undefined) {
        files.set(data.open, data.bytes);
        return;
    }
    let module;
    try {
        module = await reel;
    } catch (error) {
        postMessage({ id: data.id, failed: 'module' });
        return;
    }
    try {
        run(module, data);
    } catch (error) {
        // The module's memory is not to be trusted after a run that failed
        // in it: the next run gets a fresh one.
        reel = loadReel();
        postMessage({ id: data.id, failed: failure(error) });
    }
};
