// The body of a function of `id`, `property` and `units`. Starts read `id` of
// the root element's `property`: false for a document that is not HTML, null
// without a root element, the text itself when it is at most `units` long,
// else the length of its UTF-8, with the text kept for the pieces. The
// properties "html" and "text" are those of the document as it is built,
// shadow roots and frames in their place, from the page builder; "document"
// and "built-document" are outerHTML and "html" after the doctype; "links"
// the document's links as a JSON array: for each a[href], area[href],
// link[href], script[src], img[src], iframe[src] and form[action], its
// element, its attribute, its address resolved as the page resolves it,
// and its text (an image's or area's alt).
if (!(document instanceof HTMLDocument)) return false;
const root = document.documentElement;
if (!root) return null;
const linkAttributes = {a: 'href', area: 'href', link: 'href', script: 'src', img: 'src',
                        iframe: 'src', form: 'action'};
const linkOf = (element) => {
  const attribute = linkAttributes[element.localName];
  const value = element.getAttribute(attribute);
  let url = value;
  try {
    url = new URL(value, document.baseURI).href;
  } catch (error) {
    // kept as written: no address can be made of it
  }
  const text = element.localName === 'img' || element.localName === 'area'
                   ? element.getAttribute('alt') || ''
                   : element.localName === 'a' ? element.textContent.trim().replace(/\s+/g, ' ') : '';
  return {element: element.localName, attribute, url, text};
};
const linkSelector = 'a[href], area[href], link[href], script[src], img[src], iframe[src], ' +
                     'form[action]';
const withDoctype = property === 'document' || property === 'built-document';
const kind = {'document': 'outerHTML', 'built-document': 'html'}[property] || property;
const built = kind === 'html' || kind === 'text';
let text = built && globalThis.velliperBuilt ? velliperBuilt(kind, String(id), '') : null;
if (property === 'links') {
  text = JSON.stringify(Array.from(document.querySelectorAll(linkSelector), linkOf));
}
// A root that is no HTML element (an SVG or MathML one) has no outerText:
// its text is what it has.
if (text === null) text = root[{html: 'outerHTML', text: 'outerText'}[kind] || kind];
if (typeof text !== 'string') text = root.textContent || '';
if (withDoctype && document.doctype) {
  text = new XMLSerializer().serializeToString(document.doctype) + '\n' + text;
}
// The crossing to the window cuts a text at a lone surrogate, losing the
// rest; as U+FFFD it arrives whole.
if (!text.isWellFormed()) text = text.toWellFormed();
if (text.length <= units) return text;
globalThis.velliperReads = globalThis.velliperReads || new Map();
velliperReads.set(id, {text, at: 0});
// The reader holds the whole text in UTF-8: its exact size spares it growing
// (and copying) its buffer as the pieces come. Surrogates come in pairs
// here: a pair's two units are four bytes.
let bytes = text.length;
for (let i = 0; i < text.length; ++i) {
  const unit = text.charCodeAt(i);
  if (unit >= 0x80) bytes += unit < 0x800 || (unit & 0xF800) === 0xD800 ? 1 : 2;
}
return bytes;
