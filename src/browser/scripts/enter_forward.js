// Tab enters the page: nothing focused yet, so that the next Tab takes the
// first element.
if (document.activeElement) document.activeElement.blur();
