#pragma once
// The calls of the map page's functions as script text. Numbers go in the
// shortest form that reads back to the same double, with "." whatever the
// locale; texts go as JSON string literals, so that any name reaches the
// page unchanged.

#include <QString>

#include <string>
#include <vector>

#include "database/datapacket/json_text.h"
#include "ui/map/map_settings.h"

namespace waybook {

QString JsNumber(double value);
QString JsString(const QString& text);

// DoMap with the settings, then the items drawn as they stand.
QString DoMapScript(const TMapSettings& settings, const TMapItems& items);
// Centres the map there and moves marker 0 to the centre the map reports.
QString CenterMarkerScript(const MapLatLng& center);
// A script whose value is the map's centre, [lat, lon].
QString MapCenterScript();
QString MarkerTitleScript(const QString& title);
QString MarkerPositionScript(const MapLatLng& position);
QString ItemVisibleScript(TMapItemKind kind, bool visible);
// Appends the call that sets the item's path. Long paths make long texts:
// they are written in place, without copies.
void AppendItemPathScript(QString& script, TMapItemKind kind, const std::vector<MapLatLng>& points);
QString ZoomToPointsScript(TMapItemKind kind);

}  // namespace waybook
