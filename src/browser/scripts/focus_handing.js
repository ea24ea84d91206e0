// Tab at the page's edge: the engine would wrap round inside the page, so
// this hands the focus back to the window instead. Its list of focusable
// elements is the sequential navigation order of the page's own document.
window.velliperFocusStops = () => {
  const selector = 'a[href], area[href], button, input, select, textarea, iframe, summary, ' +
                   '[tabindex], [contenteditable=""], [contenteditable="true"]';
  const stops = Array.from(document.querySelectorAll(selector)).filter((element) =>
      !element.disabled && element.tabIndex >= 0 && element.getClientRects().length > 0 &&
      getComputedStyle(element).visibility !== 'hidden' &&
      !(element instanceof HTMLInputElement && element.type === 'hidden'));
  const order = (element) => element.tabIndex > 0 ? element.tabIndex : Infinity;
  return stops.sort((a, b) => order(a) - order(b));
};
addEventListener('keydown', (event) => {
  if ((event.key !== 'Tab' && event.keyCode !== 9) || event.altKey || event.ctrlKey ||
      event.metaKey) {
    return;
  }
  const stops = velliperFocusStops();
  const at = stops.indexOf(document.activeElement);
  // With nothing focused, Tab goes to the first element and Shift+Tab leaves.
  const leaving = event.shiftKey ? at <= 0 : at === stops.length - 1;
  if (!leaving) return;
  event.preventDefault();
  event.stopImmediatePropagation();
  if (document.activeElement) document.activeElement.blur();
  window.webkit.messageHandlers.velliperFocus.postMessage(event.shiftKey ? 'back' : 'forward');
}, true);
