// The texts kept for reads in pieces go.
globalThis.velliperReads?.clear();
null;
