// waybook's map page: one map with one marker, one line and one polygon,
// driven by the program through the functions below. The program keeps the
// items' settings and draws them again after each DoMap. The marks of the
// collection are drawn by marks.js and edited by mark_edit.js.
'use strict';

var map = null;
var items = null;

function designedItems() {
  return {
    marker: L.marker([0, 0], {title: 'TMarker', interactive: true, draggable: false}),
    line: L.polyline([], {color: '#000000', weight: 2, opacity: 1.0, interactive: true}),
    polygon: L.polygon([], {
      color: '#000000',
      weight: 2,
      opacity: 1.0,
      fillColor: '#FF0000',
      fillOpacity: 0.5,
      interactive: true
    })
  };
}

function finite(lat, lon) {
  return isFinite(lat) && isFinite(lon);
}

// Creates the map anew, its items in their designed style but not yet on
// it. `settings`: center [lat, lon], zoom, background (CSS colour) and
// tiles, a list of {name, url, attribution} (name and attribution as safe
// markup).
function DoMap(settings) {
  if (map) map.remove();
  var element = document.getElementById('map');
  element.style.background = settings.background;
  map = L.map(element, {
    center: settings.center,
    zoom: settings.zoom,
    zoomControl: true,
    dragging: true,
    scrollWheelZoom: true,
    keyboard: true,
    doubleClickZoom: true
  });
  // Leaflet's own link opens in the desktop browser, as the attribution's do.
  map.attributionControl.setPrefix(
      '<a href="https://leafletjs.com" target="_blank" rel="noopener noreferrer">Leaflet</a>');
  var layers = {};
  settings.tiles.forEach(function(tiles, index) {
    var layer = L.tileLayer(tiles.url, {attribution: tiles.attribution, maxZoom: 19});
    layers[tiles.name] = layer;
    if (index === 0) layer.addTo(map);
  });
  if (settings.tiles.length > 1) L.control.layers(layers, null, {position: 'topright'}).addTo(map);
  L.control.scale({position: 'bottomleft'}).addTo(map);
  // The items come onto the map as the program draws them, each after its
  // points are set.
  items = designedItems();
  marksAttach();
}

// Centres the map there, the zoom unchanged.
function MapSetCenter(lat, lon) {
  if (!map || !finite(lat, lon)) return;
  map.setView([lat, lon], map.getZoom(), {animate: false});
}

// The map's centre as [lat, lon].
function MapGetCenter() {
  if (!map) return null;
  var center = map.getCenter();
  return [center.lat, center.lng];
}

// Fits the view to the points of 'line' or 'polygon'; nothing without points.
function MapZoomToPoints(kind) {
  if (!map) return;
  var bounds = items[kind].getBounds();
  if (bounds.isValid()) map.fitBounds(bounds, {animate: false});
}

function MarkerSetTitle(title) {
  if (!map) return;
  var marker = items.marker;
  marker.options.title = title;
  // The title is the icon's tooltip, made when the marker is added.
  if (map.hasLayer(marker)) {
    marker.remove();
    marker.addTo(map);
  }
}

function MarkerSetPosition(position) {
  if (!map || !position || !finite(position[0], position[1])) return;
  items.marker.setLatLng(position);
}

// The path of 'line' or 'polygon': a list of [lat, lon].
function ItemSetPath(kind, points) {
  if (!map) return;
  items[kind].setLatLngs(points.filter(function(p) {
    return finite(p[0], p[1]);
  }));
}

// Shows or hides 'marker', 'line' or 'polygon'.
function ItemSetVisible(kind, visible) {
  if (!map) return;
  var item = items[kind];
  if (visible && !map.hasLayer(item)) item.addTo(map);
  if (!visible && map.hasLayer(item)) item.remove();
}
