// The body of an async function of `most` (milliseconds): scrolls to the
// end of the page, a step at a time, until its height has stayed the same
// for two steps or the time is up, so that content that loads as it is
// scrolled to is there. Returns the height it came to.
const root = document.scrollingElement || document.documentElement;
if (!root) return 0;
const until = Date.now() + most;
let last = -1;
let same = 0;
while (Date.now() < until) {
  window.scrollTo(0, root.scrollHeight);
  // A page that is not shown gets no scroll events nor lazy loads of its
  // own: the engine updates nothing of what no one sees. Both come as they
  // would for a page shown scrolled there.
  window.dispatchEvent(new Event('scroll'));
  document.dispatchEvent(new Event('scroll'));
  for (const element of document.querySelectorAll('img[loading="lazy"], iframe[loading="lazy"]')) {
    if (element.getBoundingClientRect().top < window.innerHeight) element.loading = 'eager';
  }
  await new Promise(resolve => setTimeout(resolve, 250));
  const height = root.scrollHeight;
  if (height !== last) {
    last = height;
    same = 0;
  } else if (++same >= 2) {
    break;
  }
}
return last;
