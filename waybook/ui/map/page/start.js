// Tells the program that the page's functions are ready, once the page has
// reached the program's object on the web channel (when it has one).
'use strict';

var bridge = null;

(function() {
  function loaded() {
    console.log('waybook-map:page-loaded');
  }
  if (typeof QWebChannel === 'undefined' || typeof qt === 'undefined' || !qt.webChannelTransport) {
    loaded();
    return;
  }
  new QWebChannel(qt.webChannelTransport, function(channel) {
    bridge = channel.objects.waybook || null;
    loaded();
  });
})();
