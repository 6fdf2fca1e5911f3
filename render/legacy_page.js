// Gives pages written for the old desktop browser (quirks-mode pages: no doctype, like the pages the
// suite generates) the behaviours of that browser that Chromium lacks:
//  - document.all is truthy, so scripts that test it take the old browser's branch (the clock page
//    then ticks every second instead of writing its text once);
//  - element.filters[0] is the DXImageTransform transition declared in the element's style attribute
//    ("filter:progid:DXImageTransform.Microsoft.Iris(...)"), with Apply() and Play(), so the picture
//    page really transitions between its layers;
//  - <BODY SCROLL=NO> hides the page's scroll bars.
// Pages in standards mode keep Chromium's own behaviour. Runs in the page's world at document creation.
(function () {
  'use strict';
  if (window.__legacyPage) return;
  window.__legacyPage = { transitions: 0 };

  const legacy = () => document.compatMode === 'BackCompat';

  // <BODY SCROLL=NO>: overflow on the body reaches the viewport.
  try {
    const sheet = new CSSStyleSheet();
    sheet.replaceSync('body[scroll="no" i] { overflow: hidden !important; }');
    document.adoptedStyleSheets = [...document.adoptedStyleSheets, sheet];
  } catch (e) { /* no constructable style sheets: scroll bars stay */ }

  // document.all, truthy, with lookup by id or name.
  const nativeAll = Object.getOwnPropertyDescriptor(Document.prototype, 'all');
  const lookup = (name) => {
    if (name === undefined || name === null) return undefined;
    name = String(name);
    const byId = document.getElementById(name);
    if (byId) return byId;
    const byName = document.getElementsByName(name);
    return byName.length ? byName[0] : undefined;
  };
  const everything = () => document.getElementsByTagName('*');
  const all = new Proxy(function () {}, {
    get(target, key) {
      if (typeof key !== 'string') return undefined;
      if (key === 'length') return everything().length;
      if (key === 'item' || key === 'namedItem') return lookup;
      if (key === 'tags') return (tag) => document.getElementsByTagName(tag);
      if (/^\d+$/.test(key)) return everything()[Number(key)];
      return lookup(key);
    },
    has(target, key) { return typeof key === 'string' && lookup(key) !== undefined; },
    apply(target, self, args) { return lookup(args[0]); },
  });
  try {
    Object.defineProperty(document, 'all', {
      configurable: true,
      get() { return legacy() ? all : nativeAll.get.call(document); },
    });
  } catch (e) { /* leave Chromium's */ }

  // Transitions -------------------------------------------------------------------------------

  const SVG = 'http://www.w3.org/2000/svg';
  let clipCount = 0;

  // "Iris(irisStyle=CIRCLE,motion=Out)" -> { name: 'iris', params: { irisstyle: 'CIRCLE', ... } }
  function parseFilter(element) {
    const style = element.getAttribute('style') || '';
    const m = /filter\s*:\s*progid\s*:\s*DXImageTransform\.Microsoft\.([A-Za-z]+)\s*(\(([^)]*)\))?/i.exec(style);
    if (!m) return null;
    const params = {};
    for (const part of (m[3] || '').split(',')) {
      const eq = part.indexOf('=');
      if (eq < 0) continue;
      const key = part.slice(0, eq).trim().toLowerCase();
      const value = part.slice(eq + 1).trim().replace(/^['"]|['"]$/g, '');
      if (key) params[key] = value;
    }
    return { name: m[1].toLowerCase(), params };
  }

  function number(value, fallback) {
    const n = parseFloat(value);
    return isFinite(n) ? n : fallback;
  }

  // Pseudo-random order that is the same for every frame of one transition.
  function shuffled(count, seed) {
    const order = Array.from({ length: count }, (_, i) => i);
    let s = seed >>> 0 || 1;
    for (let i = count - 1; i > 0; i--) {
      s = (Math.imul(s, 1664525) + 1013904223) >>> 0;
      const j = s % (i + 1);
      [order[i], order[j]] = [order[j], order[i]];
    }
    return order;
  }

  // Shapes in pixels: rectangles [x, y, w, h] and polygons [[x, y], ...].
  function rectPath(r) { return `M${r[0]} ${r[1]}h${r[2]}v${r[3]}h${-r[2]}Z`; }
  function polygonPath(points) {
    return 'M' + points.map((p) => `${p[0]} ${p[1]}`).join('L') + 'Z';
  }
  function regularPolygon(cx, cy, radii, count, rotation) {
    const points = [];
    for (let i = 0; i < count; i++) {
      const a = rotation + (i * 2 * Math.PI) / count;
      const r = radii[i % radii.length];
      points.push([cx + r * Math.cos(a), cy + r * Math.sin(a)]);
    }
    return points;
  }
  function plusShape(cx, cy, e, rotation) {
    const t = e / 3;
    const raw = [[-t, -e], [t, -e], [t, -t], [e, -t], [e, t], [t, t], [t, e], [-t, e], [-t, t], [-e, t], [-e, -t], [-t, -t]];
    const c = Math.cos(rotation), s = Math.sin(rotation);
    return raw.map(([x, y]) => [cx + x * c - y * s, cy + x * s + y * c]);
  }

  // The part of the element where the new state shows at progress p (0..1): a path in pixels, or with
  // `inverse` everything but that path.
  const shapes = {
    iris(p, w, h, params) {
      const style = String(params.irisstyle || 'PLUS').toUpperCase();
      const inward = String(params.motion || 'out').toLowerCase() === 'in';
      const q = inward ? 1 - p : p;
      const cx = w / 2, cy = h / 2, half = Math.hypot(w, h) / 2;
      let shape;
      switch (style) {
        case 'CIRCLE': shape = regularPolygon(cx, cy, [q * half], 64, 0); break;
        case 'SQUARE': shape = [[cx - q * cx, cy - q * cy], [cx + q * cx, cy - q * cy], [cx + q * cx, cy + q * cy], [cx - q * cx, cy + q * cy]]; break;
        case 'STAR': shape = regularPolygon(cx, cy, [q * half * 2.7, q * half * 1.05], 10, -Math.PI / 2); break;
        case 'CROSS': shape = plusShape(cx, cy, q * half * 3, Math.PI / 4); break;
        default: shape = plusShape(cx, cy, q * Math.max(cx, cy) * 3, 0); break;
      }
      return { d: polygonPath(shape), inverse: inward };
    },
    blinds(p, w, h, params) {
      const bands = Math.max(1, Math.round(number(params.bands, 10)));
      const direction = String(params.direction || 'down').toLowerCase();
      let d = '';
      for (let i = 0; i < bands; i++) {
        if (direction === 'left' || direction === 'right') {
          const size = w / bands, x0 = i * size, grown = p * size;
          d += rectPath(direction === 'right' ? [x0, 0, grown, h] : [x0 + size - grown, 0, grown, h]);
        } else {
          const size = h / bands, y0 = i * size, grown = p * size;
          d += rectPath(direction === 'down' ? [0, y0, w, grown] : [0, y0 + size - grown, w, grown]);
        }
      }
      return { d, inverse: false };
    },
    checkerboard(p, w, h, params) {
      const sx = Math.max(1, Math.round(number(params.squaresx, 12)));
      const sy = Math.max(1, Math.round(number(params.squaresy, 10)));
      const direction = String(params.direction || 'right').toLowerCase();
      const cw = w / sx, ch = h / sy;
      let d = '';
      if (direction === 'left' || direction === 'right') {
        for (let row = 0; row < sy; row++) {
          const offset = row % 2 ? cw / 2 : 0;
          for (let col = -1; col < sx; col++) {
            const x0 = col * cw + offset, grown = p * cw;
            d += rectPath([direction === 'right' ? x0 : x0 + cw - grown, row * ch, grown, ch]);
          }
        }
      } else {
        for (let col = 0; col < sx; col++) {
          const offset = col % 2 ? ch / 2 : 0;
          for (let row = -1; row < sy; row++) {
            const y0 = row * ch + offset, grown = p * ch;
            d += rectPath([col * cw, direction === 'down' ? y0 : y0 + ch - grown, cw, grown]);
          }
        }
      }
      return { d, inverse: false };
    },
    randomdissolve(p, w, h, params, state) {
      if (!state.cells) {
        const cell = Math.max(4, Math.ceil(Math.sqrt((w * h) / 2400)));
        state.cols = Math.ceil(w / cell);
        state.rows = Math.ceil(h / cell);
        state.cell = cell;
        state.cells = shuffled(state.cols * state.rows, state.seed);
      }
      const shown = new Uint8Array(state.cols * state.rows);
      const count = Math.floor(p * shown.length);
      for (let i = 0; i < count; i++) shown[state.cells[i]] = 1;
      let d = '';
      for (let r = 0; r < state.rows; r++) {
        let start = -1;
        for (let c = 0; c <= state.cols; c++) {
          const on = c < state.cols && shown[r * state.cols + c];
          if (on && start < 0) start = c;
          if (!on && start >= 0) {
            d += rectPath([start * state.cell, r * state.cell, (c - start) * state.cell, state.cell]);
            start = -1;
          }
        }
      }
      return { d: d || 'M0 0Z', inverse: false };
    },
    randombars(p, w, h, params, state) {
      const vertical = String(params.orientation || 'horizontal').toLowerCase() === 'vertical';
      const length = vertical ? w : h;
      const bar = 2;
      if (!state.bars) state.bars = shuffled(Math.ceil(length / bar), state.seed);
      const shown = new Uint8Array(state.bars.length);
      const count = Math.floor(p * shown.length);
      for (let i = 0; i < count; i++) shown[state.bars[i]] = 1;
      let d = '';
      let start = -1;
      for (let i = 0; i <= shown.length; i++) {
        const on = i < shown.length && shown[i];
        if (on && start < 0) start = i;
        if (!on && start >= 0) {
          d += rectPath(vertical ? [start * bar, 0, (i - start) * bar, h] : [0, start * bar, w, (i - start) * bar]);
          start = -1;
        }
      }
      return { d: d || 'M0 0Z', inverse: false };
    },
    barn(p, w, h, params) {
      const vertical = String(params.orientation || 'vertical').toLowerCase() === 'vertical';
      const inward = String(params.motion || 'out').toLowerCase() === 'in';
      let d;
      if (vertical) {
        const half = (p * w) / 2;
        d = inward ? rectPath([0, 0, half, h]) + rectPath([w - half, 0, half, h]) : rectPath([w / 2 - half, 0, 2 * half, h]);
      } else {
        const half = (p * h) / 2;
        d = inward ? rectPath([0, 0, w, half]) + rectPath([0, h - half, w, half]) : rectPath([0, h / 2 - half, w, 2 * half]);
      }
      return { d, inverse: false };
    },
    strips(p, w, h, params) {
      const motion = String(params.motion || 'leftdown').toLowerCase();
      const fromRight = motion.startsWith('left');
      const fromBottom = motion.endsWith('up');
      const strips = 16, size = h / strips;
      let d = '';
      for (let i = 0; i < strips; i++) {
        const depth = (fromBottom ? strips - 1 - i : i) / strips; // 0 for the first strip reached
        const reach = Math.max(0, Math.min(1, 2 * p - depth)) * w;
        d += rectPath([fromRight ? w - reach : 0, i * size, reach, size]);
      }
      return { d, inverse: false };
    },
  };

  const defaultDuration_s = { checkerboard: 1, strips: 1 };

  class Transition {
    constructor(element, filter) {
      this.element = element;
      this.filter = filter;
      this.status = 0; // 0 stopped, 1 applied, 2 playing
      this.snapshot = null;
      this.frame = 0;
    }
    get duration() {
      const p = this.filter.params;
      return number(p.duration, defaultDuration_s[this.filter.name] || 1);
    }
    set duration(value) { this.filter.params.duration = String(value); }

    // Freezes what the element shows now (a copy laid over it); changes made until Play() appear through
    // the transition, as the copy is cut away.
    Apply() {
      this.Stop();
      const parent = this.element.parentNode;
      if (!parent) return;
      const snapshot = this.element.cloneNode(true);
      for (const node of [snapshot, ...snapshot.querySelectorAll('[id],[name]')]) {
        node.removeAttribute('id');
        node.removeAttribute('name');
      }
      snapshot.style.pointerEvents = 'none';
      snapshot.setAttribute('aria-hidden', 'true');
      parent.insertBefore(snapshot, this.element.nextSibling);
      this.snapshot = snapshot;
      this.status = 1;
    }

    Play(duration) {
      if (this.status !== 1) return;
      const shape = shapes[this.filter.name];
      if (!shape) { this.Stop(); return; }
      const duration_ms = Math.max(0, number(duration, this.duration)) * 1000;
      const id = `__legacyTransition${++clipCount}`;
      const svg = document.createElementNS(SVG, 'svg');
      svg.setAttribute('width', '0');
      svg.setAttribute('height', '0');
      svg.setAttribute('aria-hidden', 'true');
      svg.style.position = 'absolute';
      const clip = document.createElementNS(SVG, 'clipPath');
      clip.setAttribute('id', id);
      const path = document.createElementNS(SVG, 'path');
      clip.appendChild(path);
      svg.appendChild(clip);
      (document.body || document.documentElement).appendChild(svg);
      this.svg = svg;
      const state = { seed: Math.floor(Math.random() * 0xFFFFFFFF) };
      const draw = (p) => {
        const w = Math.max(1, this.element.offsetWidth), h = Math.max(1, this.element.offsetHeight);
        const { d, inverse } = shape(p, w, h, this.filter.params, state);
        // The copy of the old state stays where the new one does not show yet.
        path.setAttribute('d', inverse ? d : rectPath([0, 0, w, h]) + d);
        path.setAttribute('clip-rule', inverse ? 'nonzero' : 'evenodd');
      };
      draw(0);
      this.snapshot.style.clipPath = `url(#${id})`;
      this.status = 2;
      window.__legacyPage.transitions++;
      const start = performance.now();
      const step = (now) => {
        const p = duration_ms ? Math.min(1, (now - start) / duration_ms) : 1;
        if (p >= 1) { this.Stop(); return; }
        draw(p);
        this.frame = requestAnimationFrame(step);
      };
      this.frame = requestAnimationFrame(step);
    }

    // Ends a transition at once, showing the new state.
    Stop() {
      if (this.frame) cancelAnimationFrame(this.frame);
      this.frame = 0;
      if (this.snapshot) this.snapshot.remove();
      this.snapshot = null;
      if (this.svg) this.svg.remove();
      this.svg = null;
      this.status = 0;
    }
  }

  // One transition per element, found from its style attribute the first time a script asks (setting
  // style properties later re-writes the attribute without the old browser's declaration).
  const transitions = new WeakMap();
  try {
    Object.defineProperty(HTMLElement.prototype, 'filters', {
      configurable: true,
      get() {
        if (!legacy()) return undefined;
        const known = transitions.get(this);
        if (known) return known;
        const filter = parseFilter(this);
        const list = [];
        list.item = (i) => list[i];
        if (filter) {
          list.push(new Transition(this, filter));
          transitions.set(this, list);
        }
        return list;
      },
    });
  } catch (e) { /* no transitions */ }
})();
