// Shift+Tab enters the page: its last element takes the focus.
if (window.velliperFocusStops) {
  const stops = velliperFocusStops();
  if (stops.length) stops[stops.length - 1].focus();
}
