// Selection by area: Ctrl and a drag with the left button draw a rectangle;
// when the button is let go the program is told its bounds and makes the
// marks inside it the marks grid's rows. Escape during the drag drops it.
// Shift and a drag stay the map's zoom box.
'use strict';

var areaSelect = {
  start: null,       // where the drag began, in the map's pixels
  box: null,         // the rectangle's element, once the pointer moved
  cancelled: false   // Escape dropped it; the button is still down
};

// Pixels the pointer must move before a press becomes a rectangle.
var kAreaTolerance = 4;

function areaSelectAttach() {
  areaSelect.start = null;
  areaSelect.box = null;
  areaSelect.cancelled = false;
  // Before the map's own handlers, so that the map is not dragged (Leaflet
  // starts its drag on the pointer's press, before the mouse's).
  var container = map.getContainer();
  container.addEventListener('pointerdown', areaSelectPointerDown, true);
  container.addEventListener('mousedown', areaSelectDown, true);
}

function startsArea(event) {
  return map && event.ctrlKey && !event.shiftKey && event.button === 0 && !edit.placing &&
         !edit.drag;
}

function areaSelectPointerDown(event) {
  if (startsArea(event)) event.stopPropagation();
}

function areaSelectDown(event) {
  if (!startsArea(event)) return;
  event.preventDefault();
  event.stopPropagation();
  areaSelect.start = map.mouseEventToContainerPoint(event);
  areaSelect.cancelled = false;
  document.addEventListener('mousemove', areaSelectMove, true);
  document.addEventListener('mouseup', areaSelectUp, true);
  document.addEventListener('keydown', areaSelectKey, true);
}

function areaSelectMove(event) {
  if (!areaSelect.start || areaSelect.cancelled) return;
  var at = map.mouseEventToContainerPoint(event);
  if (!areaSelect.box) {
    if (at.distanceTo(areaSelect.start) < kAreaTolerance) return;
    areaSelect.box = L.DomUtil.create('div', 'area-select-box', map.getContainer());
  }
  var bounds = L.bounds(areaSelect.start, at);
  var size = bounds.getSize();
  L.DomUtil.setPosition(areaSelect.box, bounds.min);
  areaSelect.box.style.width = size.x + 'px';
  areaSelect.box.style.height = size.y + 'px';
  event.preventDefault();
}

function removeBox() {
  if (areaSelect.box) L.DomUtil.remove(areaSelect.box);
  areaSelect.box = null;
}

// The click that ends the drag is no click on a mark or on the map.
function swallowClick(event) {
  event.preventDefault();
  event.stopPropagation();
}

// A rectangle drawn (or dropped by Escape) ends in no click; a press
// without a move is a click as any other.
function areaSelectUp(event) {
  document.removeEventListener('mousemove', areaSelectMove, true);
  document.removeEventListener('mouseup', areaSelectUp, true);
  document.removeEventListener('keydown', areaSelectKey, true);
  var start = areaSelect.start;
  var drawn = !!areaSelect.box && !areaSelect.cancelled;
  var moved = !!areaSelect.box || areaSelect.cancelled;
  removeBox();
  areaSelect.start = null;
  areaSelect.cancelled = false;
  if (moved) {
    document.addEventListener('click', swallowClick, true);
    setTimeout(function() {
      document.removeEventListener('click', swallowClick, true);
    }, 0);
  }
  if (!drawn || !start || !map) return;
  var bounds = L.bounds(start, map.mouseEventToContainerPoint(event));
  var southWest = map.containerPointToLatLng([bounds.min.x, bounds.max.y]);
  var northEast = map.containerPointToLatLng([bounds.max.x, bounds.min.y]);
  send('areaSelected', southWest.lat, southWest.lng, northEast.lat, northEast.lng);
}

function areaSelectKey(event) {
  if (event.key !== 'Escape' || !areaSelect.start || areaSelect.cancelled) return;
  removeBox();
  areaSelect.cancelled = true;
  event.preventDefault();
  event.stopPropagation();
}

// The rectangle as it is drawn, for the program's tests: [x, y, width,
// height] in the map's pixels, or null.
function AreaSelectBox() {
  var box = areaSelect.box;
  if (!box) return null;
  var at = L.DomUtil.getPosition(box);
  return [at.x, at.y, box.offsetWidth, box.offsetHeight];
}
