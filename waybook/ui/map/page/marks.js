// The marks of the collection on the map. The program holds them all and
// answers each view with what lies in it (MarksShow): single marks, and
// clusters with their counts where marks crowd. The page only draws, reports
// the view after each pan or zoom, and reports clicks and drags.
'use strict';

var marks = {
  on: false,         // the program wants views reported
  layer: null,       // markers and clusters
  shapes: null,      // paths and areas, on one canvas
  renderer: null,
  icons: [],         // {url, w, h} by the index an answer gives
  seq: 0,            // the answer drawn last
  generation: 0,     // the table data the answer was made from
  drawn: {markers: 0, clusters: 0, shapes: 0, clustered: 0},
  byId: {},          // id -> the layer that draws it
  byKey: {},         // what a layer draws -> the layer, kept from view to view
  pending: null,     // an answer that came during a drag
  raised: null,      // the current point's marker, drawn above the rest
  viewMissed: false  // a view not reported during a drag
};

function send(method) {
  if (!bridge || !bridge[method]) return;
  bridge[method].apply(bridge, Array.prototype.slice.call(arguments, 1));
}

// A text node for a tooltip, so that a name is never read as markup.
function textOf(text) {
  var span = document.createElement('span');
  span.textContent = text;
  return span;
}

// Made with each map: the layers, and the view reported after every pan or
// zoom once the program asks for it.
function marksAttach() {
  // The collection's markers have a pane of their own, above the one of the
  // marker a double click sets.
  map.createPane('marks').style.zIndex = 610;
  // The current mark's ring above the collection's markers and clusters;
  // it takes no clicks, so the markers under it still do.
  var ring = map.createPane('ring');
  ring.style.zIndex = 615;
  ring.style.pointerEvents = 'none';
  marks.renderer = L.canvas({padding: 0.2});
  marks.shapes = L.layerGroup().addTo(map);
  marks.layer = L.layerGroup().addTo(map);
  marks.on = false;
  marks.byId = {};
  marks.byKey = {};
  marks.pending = null;
  marks.raised = null;
  map.on('moveend', reportView);
  markEditAttach();
  areaSelectAttach();
}

// The view fitted to bounds the program computed; a single spot is shown
// at a street's zoom at most.
function MarksFit(south, west, north, east) {
  if (!map || !finite(south, west) || !finite(north, east)) return;
  map.fitBounds([[south, west], [north, east]], {animate: false, maxZoom: 17, padding: [24, 24]});
}

// The current point is drawn above every other marker and cluster.
var kCurrentAbove = 100000;

function raiseCurrent() {
  var layer = edit.mark && edit.mark.id !== null ? marks.byId[edit.mark.id] : null;
  if (layer && !layer.setZIndexOffset) layer = null;
  if (marks.raised && marks.raised !== layer) marks.raised.setZIndexOffset(0);
  marks.raised = layer;
  if (layer) layer.setZIndexOffset(kCurrentAbove);
}

function reportView() {
  if (!map || !marks.on) return;
  // What is dragged must stay on the map until it is dropped.
  if (edit.drag) {
    marks.viewMissed = true;
    return;
  }
  var b = map.getBounds();
  var size = map.getSize();
  send('viewChanged', b.getWest(), b.getSouth(), b.getEast(), b.getNorth(), map.getZoom(), size.x,
       size.y);
}

// Starts (true) or stops drawing the collection; a start reports the view.
function MarksStart(on) {
  if (!map) return;
  marks.on = on;
  if (on) {
    reportView();
  } else {
    clearMarks();
  }
}

// The icons an answer refers to by index: a list of {url, w, h}.
function MarksSetIcons(icons) {
  marks.icons = icons || [];
}

function clearMarks() {
  marks.layer.clearLayers();
  marks.shapes.clearLayers();
  marks.byId = {};
  marks.byKey = {};
  marks.raised = null;
  marks.drawn = {markers: 0, clusters: 0, shapes: 0, clustered: 0};
}

function clusterIcon(count) {
  var size = count < 100 ? 'small' : count < 1000 ? 'medium' : 'large';
  var text = count < 10000 ? String(count) : count < 1000000 ? Math.floor(count / 1000) + 'k' :
                                                               Math.floor(count / 1000000) + 'M';
  return L.divIcon({
    html: '<div><span>' + text + '</span></div>',
    className: 'marker-cluster marker-cluster-' + size,
    iconSize: L.point(40, 40)
  });
}

// A click on a cluster shows its marks: the view fits their bounds, or
// zooms in two steps where they all stand on one spot.
function zoomInto(cluster) {
  var bounds = L.latLngBounds([cluster.b[0], cluster.b[1]], [cluster.b[2], cluster.b[3]]);
  var zoom = map.getBoundsZoom(bounds);
  if (zoom <= map.getZoom()) {
    map.setView([cluster.lat, cluster.lon], Math.min(map.getZoom() + 2, map.getMaxZoom()));
  } else {
    map.fitBounds(bounds);
  }
}

function pointIcon(mark) {
  var icon = mark.i !== undefined ? marks.icons[mark.i] : null;
  if (!icon) return new L.Icon.Default();
  return L.icon({iconUrl: icon.url, iconSize: [icon.w, icon.h], iconAnchor: [icon.w / 2, icon.h / 2]});
}

function clicked(mark) {
  return function(event) {
    if (markPlacingClick(event)) return;
    send('markClicked', mark.id);
  };
}

// Only the current point can be dragged, so that a drag meant to pan the
// map never moves a mark it happened to start on.
function setDraggable(layer, draggable) {
  if (!layer || !layer.dragging) return;
  if (draggable) {
    layer.dragging.enable();
  } else {
    layer.dragging.disable();
  }
}

function drawMark(mark) {
  var layer;
  if (mark.k === 'p') {
    layer = L.marker(mark.p[0], {icon: pointIcon(mark), draggable: true, pane: 'marks'});
    var generation = marks.generation;
    layer.on('dragstart', function() {
      dragStarted(layer, [layer.getLatLng()]);
    });
    layer.on('dragend', function() {
      if (dragEnded()) return;
      var to = droppedAt(layer);
      send('pointMoved', mark.id, to.lat, to.lng, mark.v, generation);
      afterDrag();
    });
    layer.on('dblclick', markPlacingDoubleClick);
    marks.layer.addLayer(layer);
    setDraggable(layer, edit.mark !== null && edit.mark.id === mark.id);
  } else {
    var options = {renderer: marks.renderer, color: '#1F4E9E', weight: 2, opacity: 0.9};
    if (mark.k === 'a') {
      options.fillColor = '#3F7FDF';
      options.fillOpacity = 0.25;
      layer = L.polygon(mark.p, options);
    } else {
      layer = L.polyline(mark.p, options);
    }
    marks.shapes.addLayer(layer);
    layer.on('dblclick', markPlacingDoubleClick);
  }
  layer.bindTooltip(textOf(mark.n), {sticky: mark.k !== 'p'});
  layer.on('click', clicked(mark));
  layer.markVersion = mark.v;
  return layer;
}

function drawCluster(cluster) {
  var layer = L.marker([cluster.lat, cluster.lon],
                       {icon: clusterIcon(cluster.c), keyboard: false, pane: 'marks'});
  layer.on('click', function(event) {
    if (markPlacingClick(event)) return;
    zoomInto(cluster);
  });
  layer.on('dblclick', markPlacingDoubleClick);
  marks.layer.addLayer(layer);
  return layer;
}

// What a layer draws: a mark in one version (its simplified vertices
// depend on the zoom), or a cluster.
function markKey(mark, zoom) {
  return mark.k + mark.id + ':' + mark.v + ':' + (mark.k === 'p' ? '' : zoom) + ':' + mark.i;
}

function clusterKey(cluster) {
  return 'c' + cluster.c + ':' + cluster.lat + ':' + cluster.lon;
}

// Draws the program's answer for a view in place of the previous one,
// keeping the layers of what is drawn already, and reports it drawn once
// the browser has painted it. `generation` names the table data it was
// made from, which the page sends back with a drop.
function MarksShow(answer, seq, generation) {
  if (!map || !marks.on) return;
  if (edit.drag) {
    marks.pending = [answer, seq, generation];
    return;
  }
  marks.generation = generation;
  var zoom = map.getZoom();
  var old = marks.byKey;
  var kept = {};
  var drawn = {markers: 0, clusters: 0, shapes: 0, clustered: 0};
  marks.byId = {};
  answer.clusters.forEach(function(cluster) {
    var key = clusterKey(cluster);
    var layer = old[key];
    if (layer) {
      delete old[key];
    } else {
      layer = drawCluster(cluster);
    }
    kept[key] = layer;
    drawn.clusters++;
    drawn.clustered += cluster.c;
  });
  answer.marks.forEach(function(mark) {
    var key = markKey(mark, zoom);
    var layer = old[key];
    if (layer) {
      delete old[key];
    } else {
      try {
        layer = drawMark(mark);
      } catch (error) {
        return;  // a mark the map cannot draw does not keep the rest away
      }
    }
    kept[key] = layer;
    marks.byId[mark.id] = layer;
    if (mark.k === 'p') {
      drawn.markers++;
    } else {
      drawn.shapes++;
    }
  });
  Object.keys(old).forEach(function(key) {
    old[key].remove();
  });
  marks.byKey = kept;
  marks.drawn = drawn;
  raiseCurrent();
  marks.seq = seq;
  marks.drawnAt = performance.now();
  requestAnimationFrame(function() {
    send('viewDrawn', seq);
  });
}

// After a drop: what waited for it is drawn or reported now.
function afterDrag() {
  var pending = marks.pending;
  marks.pending = null;
  if (pending) MarksShow(pending[0], pending[1], pending[2]);
  if (marks.viewMissed) {
    marks.viewMissed = false;
    reportView();
  }
}

// What is drawn, for the program's tests: counts, the answer's number, and
// where a mark or the first cluster stands in the map's pixels.
function MarksDrawn() {
  return {
    markers: marks.drawn.markers,
    clusters: marks.drawn.clusters,
    shapes: marks.drawn.shapes,
    clustered: marks.drawn.clustered,
    seq: marks.seq,
    current: edit.mark ? edit.mark.id : null,
    zoom: map ? map.getZoom() : null
  };
}

// How the current mark is drawn, for the program's tests: whether it is
// drawn as a mark of its own, whether it is what the pointer meets just
// above its place (no cluster over its icon's tip), and whether its ring is
// on the map.
function MarksCurrentDrawn() {
  var mark = edit.mark;
  var layer = mark && mark.id !== null ? marks.byId[mark.id] : null;
  var element = layer && layer.getElement ? layer.getElement() : null;
  var onTop = false;
  if (element) {
    var at = map.latLngToContainerPoint(layer.getLatLng());
    var box = map.getContainer().getBoundingClientRect();
    var hit = document.elementFromPoint(box.left + at.x, box.top + at.y - 4);
    onTop = hit === element || element.contains(hit);
  }
  return {
    id: mark ? mark.id : null,
    fresh: !!(mark && mark.fresh),
    own: !!layer,
    onTop: onTop,
    ring: !!(edit.ring && map.hasLayer(edit.ring)),
    shape: !!(edit.fresh && map.hasLayer(edit.fresh))
  };
}

// A point of the map's pixels where a click meets the mark: its icon's
// middle, a path's first segment's middle, an area's centre.
function MarksScreenPoint(id) {
  var layer = marks.byId[id];
  if (!layer) return null;
  if (layer.getElement && layer.getElement()) return elementCentre(layer.getElement());
  var at = layer.getBounds().getCenter();
  if (!(layer instanceof L.Polygon)) {
    var points = layer.getLatLngs();
    at = L.latLng((points[0].lat + points[1].lat) / 2, (points[0].lng + points[1].lng) / 2);
  }
  var p = map.latLngToContainerPoint(at);
  return [p.x, p.y];
}

// Where a point mark stands in the map's pixels.
function MarksAnchorPoint(id) {
  var layer = marks.byId[id];
  if (!layer || !layer.getLatLng) return null;
  var p = map.latLngToContainerPoint(layer.getLatLng());
  return [p.x, p.y];
}

function elementCentre(element) {
  var box = element.getBoundingClientRect();
  var origin = map.getContainer().getBoundingClientRect();
  return [box.left + box.width / 2 - origin.left, box.top + box.height / 2 - origin.top];
}

function MarksFirstClusterPoint() {
  var found = null;
  marks.layer.eachLayer(function(layer) {
    if (!found && !layer.options.draggable) found = layer;
  });
  return found ? elementCentre(found.getElement()) : null;
}
