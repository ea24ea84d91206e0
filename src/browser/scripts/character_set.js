// The document's character set as the engine determined it; null for a
// document that is not HTML.
document instanceof HTMLDocument ? document.characterSet : null;
