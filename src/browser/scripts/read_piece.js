// The body of a function of `id` and `units`: the next piece of at most
// `units` of read `id`, or null once every piece is out.
const reads = globalThis.velliperReads;
const read = reads.get(id);
const text = read.text;
if (read.at >= text.length) {
  reads.delete(id);
  return null;
}
let end = Math.min(read.at + units, text.length);
// A surrogate pair stays in one piece, or each half would be lost.
const last = text.charCodeAt(end - 1);
if (end < text.length && last >= 0xD800 && last <= 0xDBFF) --end;
const piece = text.slice(read.at, end);
read.at = end;
return piece;
