// The grid of a file's pictures. A capture may hold thousands of them, so
// only the rows near the view are elements: the grid is as tall as all its
// rows would be, and each row sits where it belongs in it. To assistive
// technology it is a grid of that many rows (aria-rowcount, aria-rowindex),
// walked with the keys of a grid: the arrows, Home and End (with Ctrl: the
// first and last picture), PageUp and PageDown. One cell takes the Tab, and
// its row stays an element wherever the page scrolls, so the focus never
// goes with a row that leaves the view.
//
// The columns are those the page's CSS grid had: cells at least 15rem wide
// (45% of the width on a phone) filling the width, 0.75rem apart.
const CELL_REM = 15;
const GAP_REM = 0.75;

// The galleries on the page, kept in step with its scrolling and size.
const galleries = new Set();
let updating = false;

function updateAll() {
    if (!updating) {
        updating = true;
        requestAnimationFrame(() => {
            updating = false;
            for (const gallery of galleries) {
                gallery.update();
            }
        });
    }
}

addEventListener('scroll', updateAll, { passive: true });
addEventListener('resize', updateAll);

export class Gallery {
    // `element` the grid; `pictures` its pictures, a list that may grow;
    // `makeCell(picture)` the contents of a picture's cell, its first
    // element the button that takes the focus; `fill(picture, cell)` draws
    // a picture into its cell once the cell is in the page.
    constructor(element, pictures, { makeCell, fill }) {
        this.element = element;
        this.pictures = pictures;
        this.makeCell = makeCell;
        this.fill = fill;
        // The rows that are elements, by their number from 0.
        this.rows = new Map();
        this.columns = 0;
        this.rowHeight = 0;
        // The picture whose cell takes the Tab.
        this.active = 0;
        element.setAttribute('role', 'grid');
        element.addEventListener('keydown', (event) => this.key(event));
        element.addEventListener('focusin', (event) => {
            const cell = event.target.closest('[role=gridcell]');
            if (cell) {
                this.setActive(Number(cell.dataset.index));
            }
        });
        // A width that changes without the window's (a scroll bar that
        // comes) changes the columns too.
        this.resized = new ResizeObserver(updateAll);
        this.resized.observe(element);
        galleries.add(this);
    }

    close() {
        galleries.delete(this);
        this.resized.disconnect();
        this.element.replaceChildren();
    }

    // The layout for the grid's width: columns, and the height of a row
    // with the gap below it, measured on a row of the page. False while the
    // grid is not laid out (hidden).
    layout() {
        const rem = parseFloat(getComputedStyle(document.documentElement).fontSize);
        const width = this.element.clientWidth;
        const gap = GAP_REM * rem;
        const least = Math.min(0.45 * width, CELL_REM * rem);
        const columns = Math.max(1, Math.floor((width + gap) / (least + gap)));
        if (columns === this.columns && this.rowHeight) {
            return true;
        }
        const hadFocus = this.element.contains(document.activeElement);
        for (const row of this.rows.values()) {
            row.remove();
        }
        this.rows.clear();
        this.columns = columns;
        this.element.style.setProperty('--columns', String(columns));
        this.element.setAttribute('aria-colcount', String(columns));
        const row = this.makeRow(0);
        row.append(this.makeGridCell(0));
        this.element.append(row);
        this.rowHeight = row.getBoundingClientRect().height;
        row.remove();
        if (!this.rowHeight) {
            return false;
        }
        this.rowHeight += gap;
        if (hadFocus) {
            this.focus(this.active);
        }
        return true;
    }

    rowCount() {
        return Math.ceil(this.pictures.length / this.columns);
    }

    // Brings the grid in step with its pictures and the view: the rows
    // near the view (half a screen on either side) and the row of the cell
    // with the Tab are elements, the others not.
    update() {
        if (this.pictures.length === 0) {
            this.element.hidden = true;
            return;
        }
        this.element.hidden = false;
        if (!this.layout()) {
            return;
        }
        const count = this.rowCount();
        this.element.setAttribute('aria-rowcount', String(count));
        this.element.style.height = `${count * this.rowHeight}px`;
        const top = this.element.getBoundingClientRect().top;
        const first = Math.max(0, Math.floor((-top - innerHeight / 2) / this.rowHeight));
        const last = Math.min(count - 1, Math.floor((-top + 1.5 * innerHeight) / this.rowHeight));
        const activeRow = Math.floor(this.active / this.columns);
        for (const [number, row] of this.rows) {
            if ((number < first || number > last) && number !== activeRow) {
                row.remove();
                this.rows.delete(number);
            }
        }
        for (let number = first; number <= last; number += 1) {
            this.showRow(number);
        }
        this.showRow(activeRow);
    }

    // Row `number` as an element in the grid, with a cell for each of its
    // pictures so far.
    showRow(number) {
        let row = this.rows.get(number);
        if (!row) {
            row = this.makeRow(number);
            this.rows.set(number, row);
            this.element.append(row);
        }
        const end = Math.min(this.pictures.length, (number + 1) * this.columns);
        for (let index = number * this.columns + row.children.length; index < end; index += 1) {
            const cell = this.makeGridCell(index);
            row.append(cell);
            this.fill(this.pictures[index], cell);
        }
        return row;
    }

    makeRow(number) {
        const row = document.createElement('div');
        row.className = 'row';
        row.setAttribute('role', 'row');
        row.setAttribute('aria-rowindex', String(number + 1));
        row.style.top = `${number * this.rowHeight}px`;
        return row;
    }

    makeGridCell(index) {
        const cell = document.createElement('div');
        cell.className = 'cell';
        cell.setAttribute('role', 'gridcell');
        cell.setAttribute('aria-colindex', String((index % this.columns) + 1));
        cell.dataset.index = String(index);
        cell.append(...this.makeCell(this.pictures[index]));
        cell.firstElementChild.tabIndex = index === this.active ? 0 : -1;
        return cell;
    }

    cellOf(index) {
        return this.rows.get(Math.floor(index / this.columns))?.children[index % this.columns];
    }

    setActive(index) {
        if (index === this.active) {
            return;
        }
        const before = this.cellOf(this.active);
        if (before) {
            before.firstElementChild.tabIndex = -1;
        }
        this.active = index;
        const now = this.cellOf(index);
        if (now) {
            now.firstElementChild.tabIndex = 0;
        }
        updateAll();
    }

    // Gives the focus to the cell of picture `index`, scrolled into view.
    focus(index) {
        if (this.pictures.length === 0 || !this.layout()) {
            return;
        }
        this.setActive(index);
        const button = this.showRow(Math.floor(index / this.columns))
            .children[index % this.columns].firstElementChild;
        button.tabIndex = 0;
        button.focus({ preventScroll: true });
        button.closest('[role=gridcell]').scrollIntoView({ block: 'nearest' });
        updateAll();
    }

    key(event) {
        if (event.altKey || event.metaKey || !event.target.closest('[role=gridcell]')) {
            return;
        }
        const count = this.pictures.length;
        const columns = this.columns;
        const at = this.active;
        const column = at % columns;
        const rowStart = at - column;
        const rowsPerPage = Math.max(1, Math.floor(innerHeight / this.rowHeight));
        // The same column `rows` rows further, or the nearest picture of
        // the row it lands in when that row is the last, short one.
        const down = (rows) => {
            const lastRow = Math.floor((count - 1) / columns);
            const row = Math.min(lastRow, Math.floor(at / columns) + rows);
            return Math.min(count - 1, row * columns + column);
        };
        const up = (rows) => Math.max(0, Math.floor(at / columns) - rows) * columns + column;
        const moves = {
            ArrowRight: () => Math.min(count - 1, at + 1),
            ArrowLeft: () => Math.max(0, at - 1),
            ArrowDown: () => down(1),
            ArrowUp: () => up(1),
            PageDown: () => down(rowsPerPage),
            PageUp: () => up(rowsPerPage),
            Home: () => (event.ctrlKey ? 0 : rowStart),
            End: () => (event.ctrlKey ? count - 1 : Math.min(count - 1, rowStart + columns - 1)),
        };
        const move = moves[event.key];
        if (!move || (event.ctrlKey && event.key !== 'Home' && event.key !== 'End')) {
            return;
        }
        event.preventDefault();
        this.focus(move());
    }
}
