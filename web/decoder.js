// The page's runs of the utilities, off the page's own thread: the module
// (reel.js) loaded once, the opened files kept here by their number, and
// each request answered by messages tagged with its number. A picture goes
// as the rows of its PNG file, read straight from the module's memory while
// the run waits at the key, to one of the page's picture stores (store.js)
// by a channel of its own; the page gets what it tells of the picture. A
// picture the same as the one before goes to the same store as a reference
// to it.
import loadReel from './reel.js';

let reel = loadReel();
const files = new Map();
let stores = [];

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
        let next = 0;
        let before = null;
        const ok = module.show(bytes, request.hardware,
            (text) => postMessage({ id, text }),
            (screen) => {
                shown += 1;
                const picture = {
                    width: screen.width,
                    height: screen.height,
                    palette: screen.palette.slice(),
                    recordStart: screen.recordStart,
                    number: screen.number,
                    count: screen.count,
                };
                const key = `${request.file}:${shown}`;
                if (before && screen.sameAsBefore) {
                    picture.store = before.store;
                    stores[picture.store].postMessage({ key, keep: picture, same: before.key });
                } else {
                    picture.store = next;
                    next = (next + 1) % stores.length;
                    before = { key, store: picture.store };
                    const rows = screen.rows.slice();
                    stores[picture.store].postMessage({ key, keep: picture, rows }, [rows.buffer]);
                }
                postMessage({ id, picture });
            });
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
    if (data.close !== undefined) {
        files.delete(data.close);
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
