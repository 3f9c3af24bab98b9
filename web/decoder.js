// The page's runs of the utilities, off the page's own thread: the module
// (reel.js) loaded once, the opened files kept here by their number, and
// each request answered by messages tagged with its number. A picture goes
// as the rows of its PNG file, read straight from the module's memory while
// the run waits at the key, to one of the page's picture stores (store.js)
// by a channel of its own; the page gets what it tells of the picture. A
// picture the same as the one before goes to the same store as a reference
// to it.
//
// The run cannot wait for the stores, so it keeps count: it times the
// compression of a picture here, and a store that would have more than a
// few pictures waiting gets the next one compressed already. However many
// pictures a run shows, only a few are ever on their way as rows.
import loadReel from './reel.js';
import { compressRows } from './png.js';

let reel = loadReel();
const files = new Map();
let stores = [];

// Pictures a store may have waiting, as rows, before the run compresses
// them itself.
const WAITING = 4;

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
        // When each store is about done with what it has, by the time the
        // compression of a byte of rows takes here (unknown at first).
        const doneAt = stores.map(() => 0);
        let msPerByte = null;
        // What the page gets of the pictures goes in batches, in order with
        // the text: at least every 50 ms, so the gallery fills in as it goes.
        let told = [];
        let toldAt = performance.now();
        const tell = () => {
            if (told.length > 0) {
                postMessage({ id, pictures: told });
                told = [];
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
                const picture = { width: screen.width, height: screen.height,
                                  palette: screen.palette.slice() };
                const key = `${request.file}:${shown}`;
                let store;
                if (before && screen.sameAsBefore) {
                    store = before.store;
                    stores[store].postMessage({ key, keep: picture, same: before.key });
                } else {
                    const now = performance.now();
                    store = doneAt.indexOf(Math.min(...doneAt));
                    before = { key, store };
                    const ms = msPerByte === null ? null : msPerByte * screen.rows.length;
                    if (ms !== null && doneAt[store] - now < WAITING * ms) {
                        doneAt[store] = Math.max(doneAt[store], now) + ms;
                        const rows = screen.rows.slice();
                        stores[store].postMessage({ key, keep: picture, rows }, [rows.buffer]);
                    } else {
                        const compressed = compressRows(screen.rows);
                        const took = (performance.now() - now) / Math.max(1, screen.rows.length);
                        msPerByte = msPerByte === null ? took : 0.8 * msPerByte + 0.2 * took;
                        stores[store].postMessage({ key, keep: picture, compressed },
                            [compressed.buffer]);
                    }
                }
                told.push({ width: screen.width, height: screen.height,
                            colours: screen.palette.length / 3, recordStart: screen.recordStart,
                            number: screen.number, count: screen.count, store });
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
