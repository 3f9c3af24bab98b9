// The page: opens files from the user's disk, hands them to the utilities'
// own code (reel.js, compiled from the same sources as the programs) and
// shows what the runs print and put on the screen. Nothing is sent anywhere.
import loadReel from './reel.js';
import { zipSync } from './fflate.js';

const reel = loadReel();
const hardware = document.getElementById('hardware');
const opened = document.getElementById('opened');
const template = document.getElementById('file-template');
const status = document.getElementById('status');

// Every file opened: its name, its bytes and its section of the page.
const files = [];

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

function canvasPng(canvas) {
    return new Promise((resolve, reject) => {
        canvas.toBlob((blob) => (blob ? resolve(blob) : reject(new Error('no PNG'))), 'image/png');
    });
}

function zipBlob(entries) {
    // PNG files are compressed already; the .PIC files are stored as they are too.
    return new Blob([zipSync(entries, { level: 0 })], { type: 'application/zip' });
}

function pictureName(picture) {
    return String(picture).padStart(2, '0') + '.png';
}

// The pictures of one file on the hardware chosen, as reelview shows them:
// what the run prints, and each picture in a canvas of its own size.
function showPictures(module, file) {
    const area = file.section.querySelector('.pictures');
    area.replaceChildren();
    let shown = 0;
    const onText = (text) => {
        const pre = document.createElement('pre');
        pre.className = 'messages';
        pre.textContent = text;
        area.append(pre);
    };
    const onPicture = (width, height, rgba) => {
        shown += 1;
        const figure = document.createElement('figure');
        const canvas = document.createElement('canvas');
        canvas.width = width;
        canvas.height = height;
        canvas.dataset.file = file.name;
        canvas.dataset.picture = String(shown);
        canvas.setAttribute('role', 'img');
        canvas.setAttribute('aria-label', `${file.name}, picture ${shown}, ${width}x${height}`);
        canvas.getContext('2d').putImageData(new ImageData(rgba, width, height), 0, 0);
        const caption = document.createElement('figcaption');
        const button = document.createElement('button');
        button.type = 'button';
        button.className = 'png';
        button.textContent = `Download ${pictureName(shown)}`;
        const name = `${baseName(file.name)}-${pictureName(shown)}`;
        button.addEventListener('click', async () => save(await canvasPng(canvas), name));
        caption.append(`Picture ${shown}, ${width}x${height} `, button);
        figure.append(canvas, caption);
        area.append(figure);
    };
    module.show(file.bytes, hardware.value, onText, onPicture);
    file.section.querySelector('.all-pictures').hidden = shown === 0;
    file.section.dataset.hardware = hardware.value;
}

async function downloadAllPictures(file) {
    const entries = {};
    for (const canvas of file.section.querySelectorAll('canvas')) {
        const png = await canvasPng(canvas);
        entries[pictureName(canvas.dataset.picture)] = new Uint8Array(await png.arrayBuffer());
    }
    save(zipBlob(entries), `${baseName(file.name)}-pictures.zip`);
}

// reelsnip on the file with the stem typed when the split began. The run is
// the same each time, so when it waits for a key the page shows the prompt
// and, once answered, runs it again with that answer too.
function split(module, file) {
    const log = file.section.querySelector('.split-log');
    const answers = file.section.querySelector('.answers');
    const saved = file.section.querySelector('.split-saved');
    saved.textContent = '';
    let result;
    try {
        result = module.split(file.bytes, file.stem, file.answers);
    } catch (error) {
        tell(file.name, error);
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
        const count = result.files.length;
        saved.textContent = `${count} file${count === 1 ? '' : 's'} saved in ${name}.`;
    }
}

function addFileSection(module, file) {
    const section = template.content.firstElementChild.cloneNode(true);
    section.dataset.file = file.name;
    section.querySelector('.name').textContent = file.name;
    section.querySelector('.report').textContent = module.report(file.bytes);
    section.querySelector('.all-pictures').addEventListener('click', () => downloadAllPictures(file));
    section.querySelector('.split').addEventListener('submit', (event) => {
        event.preventDefault();
        file.stem = section.querySelector('.stem').value;
        file.answers = '';
        delete section.dataset.split;
        split(module, file);
    });
    const answer = (key) => {
        file.answers += key;
        split(module, file);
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

// One clear line for what cannot be done with a file, instead of a page
// that silently stops.
function tell(name, error) {
    status.textContent = `${name}: ${error && error.message ? error.message : error}`;
}

async function openFiles(list) {
    const module = await reel;
    for (const chosen of list) {
        try {
            const bytes = new Uint8Array(await chosen.arrayBuffer());
            const file = { name: chosen.name, bytes, stem: '', answers: '' };
            addFileSection(module, file);
            showPictures(module, file);
            files.push(file);
        } catch (error) {
            tell(chosen.name, error);
        }
    }
}

document.getElementById('files').addEventListener('change', (event) => {
    openFiles([...event.target.files]);
    event.target.value = '';
});

const drop = document.getElementById('drop');
drop.addEventListener('click', () => document.getElementById('files').click());
drop.addEventListener('keydown', (event) => {
    if (event.key === 'Enter' || event.key === ' ') {
        event.preventDefault();
        document.getElementById('files').click();
    }
});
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

hardware.addEventListener('change', async () => {
    const module = await reel;
    for (const file of files) {
        try {
            showPictures(module, file);
        } catch (error) {
            tell(file.name, error);
        }
    }
});

reel.then(
    () => { status.textContent = 'Ready: choose or drop files.'; },
    () => { status.textContent = 'This browser cannot run the utilities (WebAssembly is needed).'; },
);
