// The program's own world in every frame: asks the page builder of its frame
// for the frame as it is built, handing it a node of this world's to write
// the answer in; and in a frame of another origin than its parent's, takes
// the parent builder's request and sends the answer to the program by a
// handler of this world, which no script of the page reaches. An arrow
// function of the reads' secret token.
(token) => {
  globalThis.velliperBuilt = (property, read, path) => {
    const carrier = document.implementation.createHTMLDocument('').createElement('div');
    carrier.setAttribute('property', property);
    carrier.setAttribute('read', read);
    carrier.setAttribute('path', path);
    dispatchEvent(new FocusEvent(token, {relatedTarget: carrier}));
    if (!carrier.hasAttribute('answered')) return null;
    // The crossing to the program cuts a text at a lone surrogate.
    const text = carrier.textContent;
    return text.isWellFormed() ? text : text.toWellFormed();
  };
  addEventListener('message', (event) => {
    const data = event.data;
    const request = data !== null && typeof data === 'object' ? data[token] : undefined;
    if (request === undefined) return;
    // The page never sees the program's requests.
    event.stopImmediatePropagation();
    if (event.source !== parent || request === null || typeof request !== 'object') return;
    const read = String(request.read);
    const path = String(request.path);
    const text = velliperBuilt(String(request.property), read, path);
    if (text !== null) window.webkit.messageHandlers.velliperFrame.postMessage({read, path, text});
  }, true);
}
