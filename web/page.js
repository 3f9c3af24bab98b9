// The page: opens files from the user's disk, hands them to the utilities'
// own code (reel.js, compiled from the same sources as the programs, run in
// decoder.js off this thread) and shows what the runs print and put on the
// screen: a gallery of each file's pictures, one picture large, the split
// into .PIC files. Nothing is sent anywhere.
import { zipSync } from './fflate.js';
import { Gallery } from './gallery.js';

const hardware = document.getElementById('hardware');
const opened = document.getElementById('opened');
const template = document.getElementById('file-template');
const status = document.getElementById('status');
const viewer = document.getElementById('viewer');
const viewCanvas = viewer.querySelector('canvas');
const viewTitle = viewer.querySelector('.view-title');

// The largest file the page takes: a run holds the file twice in the
// module's memory, a split its pictures too, and the module's memory ends
// at 2 GB.
const LARGEST_FILE = 500e6;
const PROGRAMS_ADVICE = 'Use the programs (imgkind, reelsnip, reelview) for files that large.';

// Every file opened, in order.
const files = [];
let nextFileId = 1;
let software = '';

function say(text) {
    status.textContent = text;
}

function sizeText(bytes) {
    const [unit, size] = bytes >= 1e9 ? ['GB', 1e9] : bytes >= 1e6 ? ['MB', 1e6] : ['bytes', 1];
    return `${(bytes / size).toLocaleString('en', { maximumFractionDigits: 1 })} ${unit}`;
}

function plural(count, word) {
    return `${count.toLocaleString('en')} ${word}${count === 1 ? '' : 's'}`;
}

function baseName(name) {
    const dot = name.lastIndexOf('.');
    return dot > 0 ? name.slice(0, dot) : name;
}

function save(blob, name) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = name;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
}

function zipBlob(entries) {
    // PNG files are compressed already; the .PIC files are stored as they are too.
    return new Blob([zipSync(entries, { level: 0 })], { type: 'application/zip' });
}

// ---- The workers -------------------------------------------------------

// The runs: one worker with the module, warmed up on the machine chosen.
// Each request gets a number; its answers come back tagged with it. The
// pictures of a run come in batches, which go on to the picture stores
// `stores` before the gallery shows them.
class Runs {
    constructor(stores, machine) {
        this.worker = new Worker('decoder.js', { type: 'module' });
        this.worker.postMessage({ stores: stores.count, hardware: machine });
        stores.pace = (msPerByte) => this.worker.postMessage({ msPerByte });
        this.nextId = 1;
        this.pending = new Map();
        this.worker.onmessage = ({ data }) => {
            const request = this.pending.get(data.id);
            if (!request) {
                return;
            }
            if (data.text !== undefined) {
                request.onText(data.text);
            } else if (data.pictures) {
                stores.keep(data.pictures);
                data.pictures.forEach(request.onPicture);
            } else {
                this.pending.delete(data.id);
                if (data.failed) {
                    request.reject(data.failed);
                } else {
                    request.resolve(data.done);
                }
            }
        };
    }

    open(file, bytes) {
        this.worker.postMessage({ open: file.id, bytes }, [bytes.buffer]);
    }

    request(message, events = {}) {
        const id = this.nextId++;
        return new Promise((resolve, reject) => {
            this.pending.set(id, { ...events, resolve, reject });
            this.worker.postMessage({ id, ...message });
        });
    }

    stop() {
        this.worker.terminate();
        for (const request of this.pending.values()) {
            request.reject('stopped');
        }
        this.pending.clear();
    }
}

// The pictures, spread over two workers that take them from the runs'
// worker, compress them and give them back as pixels or PNG files.
//
// Each compression leaves garbage in its worker that the worker's collector
// is slow to come for (some tens of megabytes a worker by the end of a long
// capture), so a worker that has compressed RENEW_AFTER pictures hands what
// it keeps over to a fresh one and ends, its garbage with it. Meanwhile what
// is for it waits here, in order.
const RENEW_AFTER = 150;

class Store {
    constructor() {
        const count = Math.max(1, Math.min(2, (navigator.hardwareConcurrency || 2) - 2));
        this.waiting = new Map();
        this.nextRequest = 1;
        // Called with a store's time to compress a byte of rows.
        this.pace = () => {};
        // Each store: its worker, the pictures it has compressed, and the
        // messages held for it while it is renewed (or null).
        this.stores = Array.from({ length: count },
            () => ({ worker: this.start(), compressed: 0, held: null }));
        this.count = count;
    }

    start() {
        const worker = new Worker('store.js', { type: 'module' });
        worker.onmessage = ({ data }) => {
            if (data.msPerByte) {
                this.pace(data.msPerByte);
                return;
            }
            const waiting = this.waiting.get(data.request);
            this.waiting.delete(data.request);
            if (waiting) {
                waiting(data);
            }
        };
        return worker;
    }

    post(store, message, transfer = []) {
        if (store.held) {
            store.held.push([message, transfer]);
        } else {
            store.worker.postMessage(message, transfer);
        }
    }

    // The worker hands over what it keeps (once it has kept everything it
    // was given) to a fresh one, which then gets what was held for it.
    async renew(store) {
        store.held = [];
        const old = store.worker;
        const { handOver } = await this.askWorker(old, { handOver: true });
        if (!handOver) {
            return; // stopped
        }
        old.terminate();
        store.worker = this.start();
        store.worker.postMessage({ adopt: handOver },
            handOver.map((picture) => picture.compressed.buffer));
        for (const [message, transfer] of store.held) {
            store.worker.postMessage(message, transfer);
        }
        store.held = null;
        store.compressed = 0;
    }

    // A batch of pictures from the runs' worker: each store gets its part
    // of it in one message, the rows transferred.
    keep(pictures) {
        this.stores.forEach((store, number) => {
            const batch = pictures.filter((meta) => meta.store === number).map((meta) => meta.keep);
            if (batch.length > 0) {
                const rows = batch.map((keep) => (keep.rows || keep.compressed)?.buffer).filter(Boolean);
                this.post(store, { keep: batch }, rows);
                store.compressed += batch.filter((keep) => keep.rows).length;
                if (store.compressed >= RENEW_AFTER && !store.held) {
                    this.renew(store);
                }
            }
        });
        for (const meta of pictures) {
            delete meta.keep;
        }
    }

    ask(picture, message) {
        const store = this.stores[picture.meta.store];
        return this.request((asked) => this.post(store, asked), { key: picture.key, ...message });
    }

    askWorker(worker, message) {
        return this.request((asked) => worker.postMessage(asked), message);
    }

    request(send, message) {
        const request = this.nextRequest++;
        return new Promise((resolve) => {
            this.waiting.set(request, resolve);
            send({ request, ...message });
        });
    }

    // Resolves once every picture of the file is kept.
    settled(file) {
        const last = new Map(file.pictures.map((picture) => [picture.meta.store, picture]));
        return Promise.all([...last.values()].map((picture) => this.ask(picture, { settle: true })));
    }

    pixels(picture) {
        return this.ask(picture, { pixels: true });
    }

    async png(picture) {
        return (await this.ask(picture, { png: pngTexts(picture) })).png;
    }

    stop() {
        for (const store of this.stores) {
            store.worker.terminate();
        }
        for (const waiting of this.waiting.values()) {
            waiting({});
        }
        this.waiting.clear();
    }
}

let store = new Store();
let runs = new Runs(store, hardware.value);

// ---- Pictures ----------------------------------------------------------

// The text chunks of reelview's PNG file of the picture.
function pngTexts(picture) {
    const { meta, file } = picture;
    return [
        ['Software', software],
        ['Capture file', file.name],
        ['Picture', `${meta.number} of ${meta.count}`],
        ['Record offset', String(meta.recordStart)],
        ['Hardware', `${file.hardware} (simulated PC)`],
        ['Picture mode', modeText(meta)],
    ];
}

function modeText(meta) {
    return `${meta.width}x${meta.height} ${meta.colours} colours`;
}

// reelview's name of the picture's file: as many digits as the count of
// the capture's pictures needs, at least two.
function pictureName(picture) {
    const digits = Math.max(2, String(picture.file.pictures[0].meta.count).length);
    return `${String(picture.number).padStart(digits, '0')}.png`;
}

function shows(picture) {
    return picture.meta.width > 0 && picture.meta.height > 0 && picture.meta.colours > 0;
}

function draw(canvas, answer) {
    canvas.width = answer.width;
    canvas.height = answer.height;
    const data = new ImageData(new Uint8ClampedArray(answer.pixels), answer.width, answer.height);
    canvas.getContext('2d').putImageData(data, 0, 0);
    // The canvas has its own copy; the pixels go at once, not when the
    // collector comes by.
    answer.pixels.transfer(0);
}

// Draws the picture into its cell, which the gallery has just put in the
// page; a cell that has left it meanwhile gets nothing.
async function fillCell(picture, cell) {
    if (!shows(picture)) {
        return;
    }
    const answer = await store.pixels(picture);
    if (!answer.pixels || !cell.isConnected) {
        return;
    }
    const canvas = document.createElement('canvas');
    canvas.dataset.file = picture.file.name;
    canvas.dataset.picture = String(picture.number);
    draw(canvas, answer);
    cell.querySelector('button').append(canvas);
}

function pictureLabel(picture) {
    const count = picture.file.pictures[0].meta.count;
    return `${picture.file.name}, picture ${picture.number} of ${count}, ${modeText(picture.meta)}`;
}

// What a picture's cell in the gallery holds: the button that opens it
// large, and a caption.
function makeCell(picture) {
    const button = document.createElement('button');
    button.type = 'button';
    button.className = 'open-picture';
    const caption = document.createElement('span');
    caption.className = 'caption';
    if (shows(picture)) {
        button.setAttribute('aria-label', `Open ${pictureLabel(picture)}`);
        button.addEventListener('click', () => openView(picture));
        caption.textContent = `${picture.number} · ${picture.meta.width}x${picture.meta.height}`;
    } else {
        // Not disabled: the walk through the grid with the keys stops here too.
        button.setAttribute('aria-disabled', 'true');
        button.setAttribute('aria-label', `Picture ${picture.number}: the screen shows no picture`);
        caption.textContent = `${picture.number} · no picture`;
    }
    return [button, caption];
}

// The pictures of one capture on the hardware chosen, as reelview shows
// them: what the run prints, and each picture in the gallery.
async function showPictures(file) {
    const messages = file.section.querySelector('.messages');
    messages.hidden = true;
    messages.textContent = '';
    file.gallery?.close();
    file.pictures = [];
    file.gallery = new Gallery(file.section.querySelector('.gallery'), file.pictures,
        { makeCell, fill: fillCell });
    file.hardware = hardware.value;
    delete file.section.dataset.hardware;
    delete file.section.dataset.pictures;
    // The gallery catches up with new pictures once a frame, not one by one.
    let flushing = false;
    let finished = false;
    const flush = () => {
        flushing = false;
        file.gallery.update();
        if (!finished) {
            say(`${file.name}: ${plural(file.pictures.length, 'picture')} on ${file.hardware} so far…`);
        }
    };
    const later = () => {
        if (!flushing) {
            flushing = true;
            requestAnimationFrame(flush);
        }
    };
    const onText = (text) => {
        messages.append(text);
        messages.hidden = false;
    };
    const onPicture = (meta) => {
        const picture = { file, meta, number: file.pictures.length + 1 };
        picture.key = `${file.id}:${picture.number}`;
        file.pictures.push(picture);
        later();
    };
    say(`${file.name}: showing its pictures on ${file.hardware}…`);
    try {
        await runs.request({ run: 'show', file: file.id, hardware: file.hardware },
            { onText, onPicture });
    } catch (failed) {
        tell(file, failed, `show the pictures of ${file.name}`, 'reelview');
        return;
    }
    await store.settled(file);
    finished = true;
    flush();
    file.section.querySelector('.all-pictures').hidden = file.pictures.length === 0;
    file.section.dataset.pictures = String(file.pictures.length);
    file.section.dataset.hardware = file.hardware;
    say(`${file.name}: ${plural(file.pictures.length, 'picture')} on ${file.hardware}. Done.`);
}

async function downloadPicture(picture) {
    const png = await store.png(picture);
    if (png) {
        save(new Blob([png], { type: 'image/png' }), `${baseName(picture.file.name)}-${pictureName(picture)}`);
    }
}

async function downloadAllPictures(file) {
    say(`${file.name}: making the zip of its pictures…`);
    const entries = {};
    for (const picture of file.pictures.filter(shows)) {
        entries[pictureName(picture)] = await store.png(picture);
    }
    const name = `${baseName(file.name)}-pictures.zip`;
    save(zipBlob(entries), name);
    say(`${file.name}: ${plural(Object.keys(entries).length, 'picture')} saved in ${name}.`);
}

// ---- The large view ----------------------------------------------------

let viewed = null;

async function openView(picture) {
    viewed = picture;
    const pictures = picture.file.pictures;
    viewTitle.textContent = pictureLabel(picture);
    viewCanvas.setAttribute('aria-label', pictureLabel(picture));
    viewer.querySelector('.previous').disabled = !pictures.slice(0, picture.number - 1).some(shows);
    viewer.querySelector('.next').disabled = !pictures.slice(picture.number).some(shows);
    if (!viewer.open) {
        viewer.showModal();
    }
    // A button that has just been disabled loses the focus; the keys stay
    // in the view.
    if (!viewer.contains(document.activeElement) || document.activeElement.disabled) {
        viewer.querySelector('.close').focus();
    }
    const answer = await store.pixels(picture);
    if (viewed === picture && answer.pixels) {
        draw(viewCanvas, answer);
        viewCanvas.dataset.file = picture.file.name;
        viewCanvas.dataset.picture = String(picture.number);
    }
}

function step(by) {
    if (!viewed) {
        return;
    }
    const pictures = viewed.file.pictures;
    for (let n = viewed.number - 1 + by; n >= 0 && n < pictures.length; n += by) {
        if (shows(pictures[n])) {
            openView(pictures[n]);
            return;
        }
    }
}

function fullScreen() {
    if (document.fullscreenElement) {
        document.exitFullscreen();
    } else {
        viewer.requestFullscreen().catch(() => say('This browser does not show the page full screen.'));
    }
}

viewer.querySelector('.previous').addEventListener('click', () => step(-1));
viewer.querySelector('.next').addEventListener('click', () => step(1));
viewer.querySelector('.full-screen').addEventListener('click', fullScreen);
viewer.querySelector('.download').addEventListener('click', () => viewed && downloadPicture(viewed));
viewer.querySelector('.close').addEventListener('click', () => viewer.close());
document.addEventListener('keydown', (event) => {
    if (!viewer.open || event.ctrlKey || event.altKey || event.metaKey) {
        return;
    }
    const moves = { ArrowRight: 1, ArrowLeft: -1, PageDown: 1, PageUp: -1 };
    if (event.key in moves) {
        event.preventDefault();
        step(moves[event.key]);
    } else if (event.key === 'f') {
        event.preventDefault();
        fullScreen();
    }
});
viewer.addEventListener('close', () => {
    const shown = viewed;
    viewed = null;
    viewCanvas.width = 0;
    viewCanvas.height = 0;
    if (document.fullscreenElement) {
        document.exitFullscreen();
    }
    shown?.file.gallery.focus(shown.number - 1);
});
// A swipe across the picture goes to the next or the one before.
let swipeStart = null;
viewCanvas.addEventListener('pointerdown', (event) => {
    swipeStart = { x: event.clientX, y: event.clientY };
    viewCanvas.setPointerCapture(event.pointerId);
});
viewCanvas.addEventListener('pointerup', (event) => {
    if (!swipeStart) {
        return;
    }
    const across = event.clientX - swipeStart.x;
    const down = event.clientY - swipeStart.y;
    swipeStart = null;
    if (Math.abs(across) > 40 && Math.abs(across) > 2 * Math.abs(down)) {
        step(across < 0 ? 1 : -1);
    }
});

// ---- Splitting ---------------------------------------------------------

// reelsnip on the file with the stem typed when the split began. The run is
// the same each time, so when it waits for a key the page shows the prompt
// and, once answered, runs it again with that answer too.
async function split(file) {
    const log = file.section.querySelector('.split-log');
    const answers = file.section.querySelector('.answers');
    const saved = file.section.querySelector('.split-saved');
    saved.textContent = '';
    let result;
    try {
        result = await runs.request({ run: 'split', file: file.id, stem: file.stem,
                                      answers: file.answers });
    } catch (failed) {
        tell(file, failed, `split ${file.name}`, 'reelsnip');
        return;
    }
    log.hidden = false;
    log.textContent = result.text;
    answers.hidden = !result.asks;
    if (result.asks) {
        log.focus();
        return;
    }
    file.section.dataset.split = 'done';
    if (result.files.length > 0) {
        const entries = {};
        for (const out of result.files) {
            entries[out.name] = out.bytes;
        }
        const name = `${baseName(file.name)}-split.zip`;
        save(zipBlob(entries), name);
        saved.textContent = `${plural(result.files.length, 'file')} saved in ${name}.`;
    }
    say(`${file.name}: split done.`);
}

// ---- Files -------------------------------------------------------------

// What could not be done with a file, in a sentence in its section and on
// the status line, instead of a page that silently stops.
function fail(file, text) {
    const failure = file.section.querySelector('.failure');
    failure.textContent = text;
    failure.hidden = false;
    file.section.dataset.failed = 'yes';
    say(text);
}

// A run that failed in the worker: `what` the page was doing, `program`
// the one that does it with any file.
function tell(file, failed, what, program) {
    if (failed === 'stopped') {
        return;
    }
    if (failed === 'memory') {
        fail(file, `There is not enough memory in this browser to ${what} (${sizeText(file.size)}). ` +
            `Use ${program} for files that large.`);
    } else if (failed === 'module') {
        fail(file, 'This browser cannot run the utilities (WebAssembly is needed).');
    } else {
        fail(file, `Could not ${what}: ${failed}.`);
    }
}

function addFileSection(file) {
    const section = template.content.firstElementChild.cloneNode(true);
    section.dataset.file = file.name;
    section.querySelector('.name').textContent = file.name;
    section.querySelector('.gallery').setAttribute('aria-label', `The pictures of ${file.name}`);
    section.querySelector('.all-pictures').addEventListener('click', () => downloadAllPictures(file));
    section.querySelector('.split').addEventListener('submit', (event) => {
        event.preventDefault();
        file.stem = section.querySelector('.stem').value;
        file.answers = '';
        delete section.dataset.split;
        split(file);
    });
    const answer = (key) => {
        file.answers += key;
        split(file);
    };
    for (const button of section.querySelectorAll('.answer')) {
        button.addEventListener('click', () => answer(button.dataset.key));
    }
    // At a prompt the keys typed go to the run, as on the DOS screen: it
    // takes what it asks for and passes over the rest.
    const log = section.querySelector('.split-log');
    log.addEventListener('keydown', (event) => {
        if (section.querySelector('.answers').hidden || event.ctrlKey || event.altKey || event.metaKey) {
            return;
        }
        if (event.key === 'Escape' || event.key.length === 1) {
            event.preventDefault();
            answer(event.key === 'Escape' ? '\x1b' : event.key);
        }
    });
    file.section = section;
    opened.append(section);
}

// Reads the file into the runs' worker; false, with the reason told, when
// it cannot.
async function load(file) {
    if (file.size > LARGEST_FILE) {
        fail(file, `${file.name} is ${sizeText(file.size)}, more than this page can hold in the ` +
            `browser's memory (up to ${sizeText(LARGEST_FILE)}). ${PROGRAMS_ADVICE}`);
        return false;
    }
    let bytes;
    try {
        bytes = new Uint8Array(await file.source.arrayBuffer());
    } catch (error) {
        fail(file, `${file.name} could not be read (${error && error.message ? error.message : error}). ` +
            'Check that the file is still there and readable, then choose it again.');
        return false;
    }
    runs.open(file, bytes);
    return true;
}

async function openFile(file) {
    say(`Reading ${file.name}…`);
    if (!(await load(file))) {
        return;
    }
    let report;
    try {
        report = await runs.request({ run: 'report', file: file.id });
    } catch (failed) {
        tell(file, failed, `read ${file.name}`, 'imgkind');
        return;
    }
    file.capture = report.capture;
    file.section.querySelector('.report').textContent = report.text;
    file.section.querySelector('.capture').hidden = !report.capture;
    file.section.querySelector('.not-capture').hidden = report.capture;
    if (report.capture) {
        await showPictures(file);
    } else {
        file.section.dataset.hardware = 'none';
        say(`${file.name}: not a capture file; the page shows the pictures of capture files only.`);
    }
}

let opening = Promise.resolve();

function openFiles(list) {
    for (const chosen of list) {
        const file = { id: nextFileId++, name: chosen.name, source: chosen, size: chosen.size,
                       stem: '', answers: '', pictures: [] };
        addFileSection(file);
        files.push(file);
        opening = opening.then(() => openFile(file));
    }
}

document.getElementById('files').addEventListener('change', (event) => {
    openFiles([...event.target.files]);
    event.target.value = '';
});

const drop = document.getElementById('drop');
drop.addEventListener('click', () => document.getElementById('files').click());
drop.addEventListener('dragover', (event) => {
    event.preventDefault();
    drop.classList.add('over');
});
drop.addEventListener('dragleave', () => drop.classList.remove('over'));
drop.addEventListener('drop', (event) => {
    event.preventDefault();
    drop.classList.remove('over');
    openFiles([...event.dataTransfer.files]);
});

// Another machine: the runs start over on fresh workers, so that a long run
// on the machine before does not hold up the new one.
hardware.addEventListener('change', () => {
    runs.stop();
    store.stop();
    store = new Store();
    runs = new Runs(store, hardware.value);
    opening = Promise.resolve();
    for (const file of files) {
        opening = opening.then(async () => {
            if (file.capture && (await load(file))) {
                await showPictures(file);
            }
        });
    }
});

runs.request({ run: 'software' }).then(
    (name) => {
        software = name;
        say('Ready: choose or drop files.');
    },
    () => say('This browser cannot run the utilities (WebAssembly is needed).'),
);

if ('serviceWorker' in navigator) {
    navigator.serviceWorker.register('sw.js').catch(() => {});
}
