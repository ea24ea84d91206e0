// The body of a function of `id`, `property` and `units`. Starts read `id` of
// the root element's `property`: false for a document that is not HTML, null
// without a root element, the text itself when it is at most `units` long,
// else its length, with the text kept for the pieces.
if (!(document instanceof HTMLDocument)) return false;
const root = document.documentElement;
if (!root) return null;
// A root that is no HTML element (an SVG or MathML one) has no outerText:
// its text is what it has.
let text = root[property];
if (typeof text !== 'string') text = root.textContent || '';
if (text.length <= units) return text;
globalThis.velliperReads = globalThis.velliperReads || new Map();
velliperReads.set(id, {text, at: 0});
return text.length;
