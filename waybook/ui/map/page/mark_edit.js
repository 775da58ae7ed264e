// The current mark on the map and its editing: a ring round a point, a
// thicker line along a path or area with a handle on each vertex (drag it;
// drag a handle between two vertices to insert one; a right click deletes
// one) and placing new marks by clicks. Every change goes to the program,
// which changes the table and sends the mark back.
'use strict';

var edit = {
  mark: null,       // {id, v, g, k, p}: the current mark (v its version, g the table
                    // data's); an area's ring without its closing point
  ring: null,       // the highlight
  fresh: null,      // the shape of a new mark not yet in the table
  handles: null,    // the vertex handles
  drag: null,       // {layer, from, cancelled, restore}
  pendingCurrent: null,  // a current mark that came during a drag
  placing: null     // {kind, points, line}
};

var kHandleLimit = 2000;

function markEditAttach() {
  map.createPane('handles').style.zIndex = 620;
  edit.ring = null;
  edit.fresh = null;
  edit.handles = L.layerGroup().addTo(map);
  edit.drag = null;
  edit.pendingCurrent = null;
  edit.placing = null;
  map.on('moveend', drawHandles);
  map.on('click', placingClick);
  map.on('dblclick', placingDoubleClick);
  document.addEventListener('keydown', editKey, true);
}

function minimumPoints(kind) {
  return kind === 'a' ? 3 : kind === 'l' ? 2 : 1;
}

// The current mark: {id, v, g, k ('p', 'l', 'a'), p: [[lat, lon], ...]}
// with an area's closing point left out, or null. A new mark not yet in the
// table comes with `fresh` (and no id): the page draws its shape itself, and
// it cannot be edited here. `pan`: bring it into view when none of it is
// there (the zoom stays). One that comes during a drag waits for the drop.
function MarksSetCurrent(mark, pan) {
  if (!map) return;
  if (edit.drag) {
    edit.pendingCurrent = [mark, pan];
    return;
  }
  if (edit.mark && edit.mark.id !== null) setDraggable(marks.byId[edit.mark.id], false);
  edit.mark = mark;
  if (mark && mark.k === 'p' && !mark.fresh) setDraggable(marks.byId[mark.id], true);
  raiseCurrent();
  if (edit.ring) edit.ring.remove();
  edit.ring = null;
  if (edit.fresh) edit.fresh.remove();
  edit.fresh = null;
  edit.handles.clearLayers();
  if (!mark || mark.p.length === 0) return;
  if (mark.fresh) drawFresh(mark);
  var style = {color: '#FF7800', weight: 5, opacity: 0.9, interactive: false, pane: 'ring'};
  if (mark.k === 'p') {
    edit.ring = L.circleMarker(mark.p[0], {radius: 18, color: '#FF7800', weight: 3, fill: false,
                                           interactive: false, pane: 'ring'});
  } else if (mark.k === 'a') {
    style.fill = false;
    edit.ring = L.polygon(mark.p, style);
  } else {
    edit.ring = L.polyline(mark.p, style);
  }
  edit.ring.addTo(map);
  var bounds = L.latLngBounds(mark.p);
  if (pan && !map.getBounds().intersects(bounds)) {
    map.panTo(bounds.getCenter(), {animate: false});
  }
  drawHandles();
}

// A new mark as the collection would draw it, until the program has it.
function drawFresh(mark) {
  if (mark.k === 'p') {
    edit.fresh = L.marker(mark.p[0], {interactive: false, keyboard: false, pane: 'marks',
                                      zIndexOffset: kCurrentAbove});
  } else {
    var options = {color: '#1F4E9E', weight: 2, opacity: 0.9, interactive: false, pane: 'ring'};
    if (mark.k === 'a') {
      options.fillColor = '#3F7FDF';
      options.fillOpacity = 0.25;
      edit.fresh = L.polygon(mark.p, options);
    } else {
      edit.fresh = L.polyline(mark.p, options);
    }
  }
  edit.fresh.addTo(map);
}

function handleIcon(middle) {
  var size = middle ? 10 : 12;
  return L.divIcon({className: middle ? 'vertex-handle middle' : 'vertex-handle',
                    iconSize: [size, size]});
}

// The handles of the vertices in view (and of the segments between them),
// at most a few thousand.
function drawHandles() {
  if (edit.drag) return;  // the handle dragged stays
  edit.handles.clearLayers();
  var mark = edit.mark;
  if (!mark || mark.k === 'p' || mark.fresh) return;
  var view = map.getBounds().pad(0.1);
  var n = mark.p.length;
  var segments = mark.k === 'a' ? n : n - 1;
  var count = 0;
  for (var i = 0; i < n && count < kHandleLimit; ++i) {
    if (!view.contains(mark.p[i])) continue;
    addVertexHandle(i);
    ++count;
  }
  for (var s = 0; s < segments && count < kHandleLimit; ++s) {
    var a = L.latLng(mark.p[s]);
    var b = L.latLng(mark.p[(s + 1) % n]);
    if (!view.contains(a) && !view.contains(b)) continue;
    addMiddleHandle(s, L.latLng((a.lat + b.lat) / 2, (a.lng + b.lng) / 2));
    ++count;
  }
}

function sendVertices(points) {
  send('verticesEdited', edit.mark.id, JSON.stringify(points), edit.mark.v, edit.mark.g);
}

function latLngPair(latLng) {
  return [latLng.lat, latLng.lng];
}

function addVertexHandle(index) {
  var handle = L.marker(edit.mark.p[index], {icon: handleIcon(false), draggable: true,
                                             pane: 'handles', keyboard: false});
  var points = null;
  handle.on('dragstart', function() {
    points = edit.mark.p.slice();
    dragStarted(handle, [handle.getLatLng()], function() {
      edit.ring.setLatLngs(edit.mark.p);
    });
  });
  handle.on('drag', function() {
    points[index] = latLngPair(handle.getLatLng());
    edit.ring.setLatLngs(points);
  });
  handle.on('dragend', function() {
    if (dragEnded()) return;
    points[index] = latLngPair(droppedAt(handle));
    sendVertices(points);
    afterDrag();
  });
  handle.on('contextmenu', function() {
    if (edit.mark.p.length <= minimumPoints(edit.mark.k)) return;
    var fewer = edit.mark.p.slice();
    fewer.splice(index, 1);
    sendVertices(fewer);
  });
  edit.handles.addLayer(handle);
}

function addMiddleHandle(segment, at) {
  var handle = L.marker(at, {icon: handleIcon(true), draggable: true, pane: 'handles',
                             zIndexOffset: -100, keyboard: false});
  var points = null;
  handle.on('dragstart', function() {
    points = edit.mark.p.slice();
    points.splice(segment + 1, 0, latLngPair(handle.getLatLng()));
    dragStarted(handle, [at], function() {
      edit.ring.setLatLngs(edit.mark.p);
    });
  });
  handle.on('drag', function() {
    points[segment + 1] = latLngPair(handle.getLatLng());
    edit.ring.setLatLngs(points);
  });
  handle.on('dragend', function() {
    if (dragEnded()) return;
    points[segment + 1] = latLngPair(droppedAt(handle));
    sendVertices(points);
    afterDrag();
  });
  edit.handles.addLayer(handle);
}

// A drag of a marker or handle; Escape during it puts everything back.
function dragStarted(layer, from, restore) {
  edit.drag = {layer: layer, from: from[0], cancelled: false, restore: restore || null};
  layer.grabbedAt = L.DomUtil.getPosition(layer.getElement());
  layer.grabbedZoom = map.getZoom();
}

// Where a dragged marker was let go: where it stood when grabbed, moved by
// as much as the pointer moved. (Leaflet leaves out the pointer's first
// move of a drag, up to its click tolerance, and moves the marker only at
// animation frames, dropping the one still pending at the release.)
function droppedAt(layer) {
  var draggable = layer.dragging && layer.dragging._draggable;
  var last = draggable && draggable._lastEvent;
  if (last && layer.grabbedAt && draggable._startPoint && layer.grabbedZoom === map.getZoom()) {
    var pointer = last.touches ? last.touches[0] : last;
    var moved = L.point(pointer.clientX, pointer.clientY).subtract(draggable._startPoint);
    layer.setLatLng(map.layerPointToLatLng(layer.grabbedAt.add(moved)));
  }
  return layer.getLatLng();
}

// True when the drag was cancelled: the layer is back where it was.
function dragEnded() {
  var drag = edit.drag;
  edit.drag = null;
  var pending = edit.pendingCurrent;
  edit.pendingCurrent = null;
  if (pending) MarksSetCurrent(pending[0], pending[1]);
  if (!drag || !drag.cancelled) return false;
  drag.layer.setLatLng(drag.from);
  if (drag.restore) drag.restore();
  drawHandles();
  afterDrag();
  return true;
}

function editKey(event) {
  if (event.key !== 'Escape') return;
  if (edit.drag && !edit.drag.cancelled) {
    edit.drag.cancelled = true;
    var dragging = edit.drag.layer.dragging;
    // Ending the drag now fires its end, which puts the layer back.
    if (dragging && dragging._draggable) {
      dragging._draggable.finishDrag();
    } else {
      dragEnded();
    }
    event.preventDefault();
    event.stopPropagation();
    return;
  }
  if (edit.placing) {
    endPlacing(false);
    event.preventDefault();
    event.stopPropagation();
  }
}

// Placing a new mark: 'p' takes one click; 'l' and 'a' take a click per
// vertex and end with a double click.
function MarksPlace(kind) {
  if (!map) return;
  if (edit.placing) endPlacing(false);
  edit.placing = {kind: kind, points: [], line: null};
  map.doubleClickZoom.disable();
  L.DomUtil.addClass(map.getContainer(), 'placing');
}

// Clicks this close (pixels) to the vertex before give no new one: the two
// clicks of a double click.
var kSameClick = 6;

function placingClick(event) {
  var placing = edit.placing;
  if (!placing) return false;
  // Where the pointer is, also over a marker (whose event gives its own place).
  var latLng = event.originalEvent ? map.mouseEventToLatLng(event.originalEvent) : event.latlng;
  var at = latLngPair(latLng);
  var last = placing.points[placing.points.length - 1];
  if (!last || map.latLngToContainerPoint(last).distanceTo(map.latLngToContainerPoint(latLng)) >
                   kSameClick) {
    placing.points.push(at);
  }
  if (placing.kind === 'p') {
    endPlacing(true);
    return true;
  }
  if (placing.line) placing.line.remove();
  var style = {color: '#FF7800', weight: 3, dashArray: '6 4', interactive: false};
  placing.line = (placing.kind === 'a' ? L.polygon : L.polyline)(placing.points, style).addTo(map);
  return true;
}

// Clicks on the drawn marks place vertices too while placing.
function markPlacingClick(event) {
  if (!edit.placing) return false;
  placingClick(event);
  return true;
}

function placingDoubleClick() {
  if (edit.placing && edit.placing.kind !== 'p') endPlacing(true);
}

// A double click on a marker or shape ends a path or area too.
function markPlacingDoubleClick(event) {
  if (!edit.placing) return;
  if (event.originalEvent) L.DomEvent.stop(event.originalEvent);
  placingDoubleClick();
}

function endPlacing(done) {
  var placing = edit.placing;
  edit.placing = null;
  if (placing.line) placing.line.remove();
  // The second click of a double click that placed a point does not zoom.
  setTimeout(function() {
    if (map && !edit.placing) map.doubleClickZoom.enable();
  }, 500);
  L.DomUtil.removeClass(map.getContainer(), 'placing');
  if (done && placing.points.length >= minimumPoints(placing.kind)) {
    send('markPlaced', placing.kind, JSON.stringify(placing.points));
  } else {
    send('placingCancelled');
  }
}

// Where a vertex of the current mark stands in the map's pixels, for the
// program's tests; a negative index counts from the end, a half index
// (0.5) is the handle between two vertices.
function MarksVertexPoint(index) {
  var mark = edit.mark;
  if (!mark) return null;
  var n = mark.p.length;
  var whole = Math.floor(index);
  var at = L.latLng(mark.p[(whole + n) % n]);
  if (index !== whole) {
    var next = L.latLng(mark.p[(whole + 1) % n]);
    at = L.latLng((at.lat + next.lat) / 2, (at.lng + next.lng) / 2);
  }
  var p = map.latLngToContainerPoint(at);
  return [p.x, p.y];
}
