// The page's own world, in every frame, before any script of the page: it
// keeps the shadow roots the page closes, which no other world can reach,
// and answers the program's reads of the frame as it is built, its shadow
// roots and frames in their place. Every function it calls is taken here,
// first, so that a page that redefines one later changes nothing of it.
// An arrow function of the reads' secret token, which names the event the
// program's own world asks with and marks the frames it answers for.
(token) => {
  const apply = Reflect.apply;
  const get = (prototype, name) => Object.getOwnPropertyDescriptor(prototype, name).get;
  const call = (f, self, ...args) => apply(f, self, args);

  const nodeType = get(Node.prototype, 'nodeType');
  const firstChild = get(Node.prototype, 'firstChild');
  const nextSibling = get(Node.prototype, 'nextSibling');
  const parentNode = get(Node.prototype, 'parentNode');
  const textContent = get(Node.prototype, 'textContent');
  const setTextContent = Object.getOwnPropertyDescriptor(Node.prototype, 'textContent').set;
  const nodeData = get(CharacterData.prototype, 'data');
  const localName = get(Element.prototype, 'localName');
  const tagName = get(Element.prototype, 'tagName');
  const namespaceURI = get(Element.prototype, 'namespaceURI');
  const outerHTML = get(Element.prototype, 'outerHTML');
  const innerHTML = get(Element.prototype, 'innerHTML');
  const openRoot = get(Element.prototype, 'shadowRoot');
  const getAttribute = Element.prototype.getAttribute;
  const setAttribute = Element.prototype.setAttribute;
  const replaceChildren = Element.prototype.replaceChildren;
  const attachShadow = Element.prototype.attachShadow;
  const rootMode = get(ShadowRoot.prototype, 'mode');
  const rootHost = get(ShadowRoot.prototype, 'host');
  const rootDelegatesFocus = get(ShadowRoot.prototype, 'delegatesFocus');
  const rootClonable = get(ShadowRoot.prototype, 'clonable');
  const rootSerializable = get(ShadowRoot.prototype, 'serializable');
  const innerText = get(HTMLElement.prototype, 'innerText');
  const assignedNodes = HTMLSlotElement.prototype.assignedNodes;
  const iframeWindow = get(HTMLIFrameElement.prototype, 'contentWindow');
  const iframeDocument = get(HTMLIFrameElement.prototype, 'contentDocument');
  const frameWindow = get(HTMLFrameElement.prototype, 'contentWindow');
  const frameDocument = get(HTMLFrameElement.prototype, 'contentDocument');
  const iframeSrc = get(HTMLIFrameElement.prototype, 'src');
  const iframeSandbox = get(HTMLIFrameElement.prototype, 'sandbox');
  const frameSrc = get(HTMLFrameElement.prototype, 'src');
  const objectWindow = get(HTMLObjectElement.prototype, 'contentWindow');
  const objectDocument = get(HTMLObjectElement.prototype, 'contentDocument');
  const objectData = get(HTMLObjectElement.prototype, 'data');
  const hasAttribute = Element.prototype.hasAttribute;
  const tokenListHas = DOMTokenList.prototype.contains;
  const documentElement = get(Document.prototype, 'documentElement');
  const documentUrl = get(Document.prototype, 'URL');
  const implementation = get(Document.prototype, 'implementation');
  const createHTMLDocument = DOMImplementation.prototype.createHTMLDocument;
  const createElement = Document.prototype.createElement;
  const createTreeWalker = Document.prototype.createTreeWalker;
  const importNode = Document.prototype.importNode;
  const nextNode = TreeWalker.prototype.nextNode;
  const dispatchEvent = EventTarget.prototype.dispatchEvent;
  const addEventListener = EventTarget.prototype.addEventListener;
  const stopImmediatePropagation = Event.prototype.stopImmediatePropagation;
  const relatedTarget = get(FocusEvent.prototype, 'relatedTarget');
  const FocusEventType = FocusEvent;
  const computedStyle = getComputedStyle;
  const propertyValue = CSSStyleDeclaration.prototype.getPropertyValue;
  const weakGet = WeakMap.prototype.get;
  const weakSet = WeakMap.prototype.set;
  const setAdd = Set.prototype.add;
  const setHas = Set.prototype.has;
  const sliceOf = String.prototype.slice;
  const charCodeAt = String.prototype.charCodeAt;
  const endsWith = String.prototype.endsWith;
  const startsWith = String.prototype.startsWith;
  const stringOf = String;
  const myWindow = window;
  const myDocument = document;
  const kHtml = 'http://www.w3.org/1999/xhtml';

  const closedRoots = new WeakMap();
  Element.prototype.attachShadow = new Proxy(attachShadow, {
    apply(target, self, args) {
      const root = apply(target, self, args);
      if (call(rootMode, root) === 'closed') call(weakSet, closedRoots, self, root);
      return root;
    },
  });

  const rootOf = (element) => call(openRoot, element) || call(weakGet, closedRoots, element);
  const isHtml = (element, name) =>
    call(namespaceURI, element) === kHtml && call(localName, element) === name;
  const isFrame = (element) => isHtml(element, 'iframe') || isHtml(element, 'frame') ||
                               (isHtml(element, 'object') && call(objectWindow, element) !== null);

  // A document of no browsing context: the nodes copied into it for their
  // markup run no custom element's code.
  let inert = null;
  const inertDocument = () => {
    if (!inert) inert = call(createHTMLDocument, call(implementation, myDocument), '');
    return inert;
  };
  // The markup of a node other than an element, as the engine writes it.
  const nodeMarkup = (node) => {
    const holder = call(createElement, inertDocument(), 'div');
    call(replaceChildren, holder, call(importNode, inertDocument(), node, false));
    return call(innerHTML, holder);
  };
  // An element's start tag and end tag, as the engine writes them.
  const tags = (element) => {
    const markup = call(outerHTML, call(importNode, inertDocument(), element, false));
    const name = call(namespaceURI, element) === kHtml ? call(localName, element)
                                                        : call(tagName, element);
    const end = '</' + name + '>';
    if (!call(endsWith, markup, end)) return [markup, ''];  // a void element
    return [call(sliceOf, markup, 0, markup.length - end.length), end];
  };

  // Every host, frame and slot of the document and of its shadow roots,
  // with every node that holds one: the nodes whose markup or text is put
  // together here; everything else is the engine's own.
  const builtNodes = (root) => {
    const built = new Set();
    const mark = (node) => {
      for (let at = node; at && !call(setHas, built, at);) {
        call(setAdd, built, at);
        const up = call(parentNode, at);
        at = up || (call(nodeType, at) === 11 && at !== root ? call(rootHost, at) : null);
      }
    };
    const roots = [root];
    for (let next = 0; next < roots.length; ++next) {
      const inRoot = roots[next];
      const walker = call(createTreeWalker, myDocument, inRoot, 1);
      for (let element = call(nextNode, walker); element; element = call(nextNode, walker)) {
        const shadow = rootOf(element);
        if (shadow) {
          roots[roots.length] = shadow;
          mark(element);
        } else if (isFrame(element) || (next > 0 && isHtml(element, 'slot'))) {
          mark(element);
        }
      }
    }
    return built;
  };

  const frameOf = (element) => {
    if (isHtml(element, 'iframe')) {
      return {
        window: call(iframeWindow, element),
        document: call(iframeDocument, element),
        src: call(iframeSrc, element),
        // Where the sandbox lets no script run, none of ours does either.
        silent: call(hasAttribute, element, 'sandbox') &&
                !call(tokenListHas, call(iframeSandbox, element), 'allow-scripts'),
      };
    }
    const object = isHtml(element, 'object');
    return {
      window: call(object ? objectWindow : frameWindow, element),
      document: call(object ? objectDocument : frameDocument, element),
      src: call(object ? objectData : frameSrc, element),
      silent: false,
    };
  };
  const commentSafe = (text) => {
    let out = '';
    for (let i = 0; i < text.length; ++i) {
      const unit = call(charCodeAt, text, i);
      out += unit === 45 && call(charCodeAt, text, i + 1) === 45 ? '%2D' : call(sliceOf, text, i, i + 1);
    }
    return out;
  };
  const frameHeading = (address, property) =>
    property === 'html' ? '<!--frame ' + commentSafe(address) + '-->' : '';
  const unanswered = (address, property) => property === 'html'
    ? '<!--frame ' + commentSafe(address) + ': no answer-->'
    : '[frame ' + address + ': no answer]';

  // Asks the frame's own answerer, where the frame is of this origin and has
  // one; the answer holds its frame's heading.
  const askSameOrigin = (frame, property, read, path) => {
    const carrier = call(createElement, inertDocument(), 'div');
    call(setAttribute, carrier, 'property', property);
    call(setAttribute, carrier, 'read', read);
    call(setAttribute, carrier, 'path', path);
    try {
      call(dispatchEvent, frame.window, new FocusEventType(token, {relatedTarget: carrier}));
    } catch (error) {
      return null;
    }
    return call(getAttribute, carrier, 'answered') !== null ? call(textContent, carrier) : null;
  };

  // A frame's part: its own answer; for a frame of another origin, a mark
  // that the program puts its answer in, or what it says when none comes.
  const framePart = (element, property, read, path) => {
    const frame = frameOf(element);
    if (!frame.window) return '';
    if (frame.document) {
      const answer = askSameOrigin(frame, property, read, path);
      if (answer !== null) return answer;
      // A document that none of ours runs in (one a script wrote): read here.
      const root = call(documentElement, frame.document);
      if (!root) return frameHeading(call(documentUrl, frame.document), property);
      return frameHeading(call(documentUrl, frame.document), property) +
             compose(root, property, read, path);
    }
    if (frame.silent) return unanswered(frame.src, property);
    try {
      const request = {};
      request[token] = {property, read, path};
      // Another origin's window gives its own postMessage, which no script
      // of this frame can have changed.
      call(frame.window.postMessage, frame.window, request, '*');
    } catch (error) {
      return unanswered(frame.src, property);
    }
    return '\x02' + token + ' ' + path + '\x1f' + unanswered(frame.src, property) + '\x03';
  };

  // The path of the next frame of the frame at `path`, counted in `frames`.
  const nextFrame = (path, frames) => {
    const n = stringOf(frames.count++);
    return path === '' ? n : path + '/' + n;
  };

  const shadowTemplate = (root) => '<template shadowrootmode="' + call(rootMode, root) + '"' +
    (call(rootDelegatesFocus, root) ? ' shadowrootdelegatesfocus=""' : '') +
    (call(rootClonable, root) ? ' shadowrootclonable=""' : '') +
    (call(rootSerializable, root) ? ' shadowrootserializable=""' : '') + '>';

  // The markup of `node` with its shadow roots as declarative templates at
  // the start of their hosts, and the documents of its frames in them.
  const markup = (node, built, read, path, frames) => {
    const type = call(nodeType, node);
    if (type !== 1) return type === 3 || type === 8 || type === 7 ? nodeMarkup(node) : '';
    if (!call(setHas, built, node)) return call(outerHTML, node);
    const [start, end] = tags(node);
    let inside = '';
    if (isFrame(node)) {
      inside = framePart(node, 'html', read, nextFrame(path, frames));
    }
    const shadow = rootOf(node);
    if (shadow) inside += shadowTemplate(shadow) + children(shadow, built, read, path, frames) + '</template>';
    return start + inside + children(node, built, read, path, frames) + end;
  };
  const children = (node, built, read, path, frames) => {
    let out = '';
    for (let child = call(firstChild, node); child; child = call(nextSibling, child)) {
      out += markup(child, built, read, path, frames);
    }
    return out;
  };

  // The text of `node` as a person reads it, shadow roots and frames in
  // their place: the engine's own text of every element that holds none,
  // line breaks around blocks, white space collapsed where it is.
  const kBreak = {};
  const text = (root, built, read, path, frames) => {
    const parts = [];
    const add = (part) => { parts[parts.length] = part; };
    const styleOf = (element) => call(computedStyle, myWindow, element);
    const display = (style) => call(propertyValue, style, 'display');
    const block = (value) => value !== 'contents' && value !== 'table-cell' &&
      !call(startsWith, value, 'inline') && !call(startsWith, value, 'ruby');
    const collapse = (data, space) => {
      if (space === 'pre' || space === 'pre-wrap' || space === 'break-spaces') return data;
      let out = '';
      let white = false;
      for (let i = 0; i < data.length; ++i) {
        const unit = call(charCodeAt, data, i);
        const isWhite = unit === 32 || unit === 9 || unit === 12 || unit === 13 ||
                        (unit === 10 && space !== 'pre-line');
        if (isWhite) {
          if (!white) out += ' ';
          white = true;
        } else {
          out += call(sliceOf, data, i, i + 1);
          white = false;
        }
      }
      return out;
    };
    const visit = (node, space) => {
      const type = call(nodeType, node);
      if (type === 3) return add(collapse(call(nodeData, node), space));
      if (type !== 1) return;
      const style = styleOf(node);
      const shown = display(style);
      if (shown === 'none') return;
      const around = block(shown) ? (isHtml(node, 'p') ? 2 : 1) : 0;
      if (around) add(around);
      if (isHtml(node, 'br')) add('\n');
      else if (!call(setHas, built, node)) {
        add(call(namespaceURI, node) === kHtml ? call(innerText, node) : call(textContent, node));
      } else if (isFrame(node)) {
        add(1);
        add(framePart(node, 'text', read, nextFrame(path, frames)));
        add(1);
      } else {
        const inner = call(propertyValue, style, 'white-space');
        const shadow = rootOf(node);
        let from = shadow || node;
        if (!shadow && isHtml(node, 'slot')) {
          const assigned = call(assignedNodes, node);
          if (assigned.length > 0) {
            for (let i = 0; i < assigned.length; ++i) visit(assigned[i], inner);
            from = null;
          }
        }
        if (from) {
          for (let child = call(firstChild, from); child; child = call(nextSibling, child)) {
            visit(child, inner);
          }
        }
      }
      if (around) add(around);
    };
    visit(root, 'normal');
    // Breaks in a row come to the largest; none at either end, and no space
    // beside one. The text so far is never read back, which would flatten
    // it at every part: a part's trailing spaces are held until the next.
    let out = '';
    let last = 0;  // the text's last character, 0 while it is empty
    let held = '';
    let pending = 0;
    for (let i = 0; i < parts.length; ++i) {
      const part = parts[i];
      if (typeof part === 'number') {
        if ((out.length > 0 || held.length > 0) && part > pending) pending = part;
        continue;
      }
      let piece = part;
      if (pending > 0 || out.length === 0 || last === 10 || held.length > 0) {
        let from = 0;
        while (from < piece.length && call(charCodeAt, piece, from) === 32) ++from;
        if (from > 0) piece = call(sliceOf, piece, from);
      }
      if (piece.length === 0) continue;
      if (pending > 0) {
        out += pending === 2 ? '\n\n' : '\n';
        pending = 0;
      } else {
        out += held;
      }
      let end = piece.length;
      while (end > 0 && call(charCodeAt, piece, end - 1) === 32) --end;
      held = call(sliceOf, piece, end);
      if (end > 0) {
        out += end === piece.length ? piece : call(sliceOf, piece, 0, end);
        last = call(charCodeAt, piece, end - 1);
      }
    }
    return out;
  };

  const compose = (root, property, read, path) => {
    const built = builtNodes(root);
    const frames = {count: 0};
    return property === 'html' ? markup(root, built, read, path, frames)
                               : text(root, built, read, path, frames);
  };

  // The request comes as a node of the asking world's, which the answer is
  // written into: no script of the page sees either.
  call(addEventListener, myWindow, token, (event) => {
    call(stopImmediatePropagation, event);
    const carrier = call(relatedTarget, event);
    if (!carrier) return;
    const property = call(getAttribute, carrier, 'property');
    const read = call(getAttribute, carrier, 'read');
    const path = call(getAttribute, carrier, 'path') || '';
    const root = call(documentElement, myDocument);
    let answer = path === '' ? '' : frameHeading(call(documentUrl, myDocument), property);
    if (root) answer += compose(root, property === 'html' ? 'html' : 'text', read, path);
    call(setTextContent, carrier, answer);
    call(setAttribute, carrier, 'answered', '');
  }, true);
}
